// The stand-in sprt38.dll's one entry beyond the twelve host functions: its executable runs
// the bdds shell through it, so the shell, the loader and the host functions share one host.
// The shell's main body (runtime/embedded/main.cpp) is compiled into this DLL as
// bdds_shell_main.
int bdds_shell_main(int argc, char** argv);

extern "C" __declspec(dllexport) int sprt_shell_main(int argc, char** argv) {
    return bdds_shell_main(argc, argv);
}
