// bdds.exe: the shell on Windows. Everything runs in sprt38.dll, which loads bdds.dll with
// LoadLibrary as the host's run-time DLL does.
extern "C" __declspec(dllimport) int sprt_shell_main(int argc, char** argv);

int main(int argc, char** argv) { return sprt_shell_main(argc, argv); }
