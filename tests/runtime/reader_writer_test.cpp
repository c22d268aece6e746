// The reader and the writer together: a table of clauses with the writeq text each must
// give, every row read back from that text to an identical term; write/1's unquoted form;
// syntax errors with their lines and the recovery after the next full stop; and inputs far
// deeper or longer than any script, which must end in a term or a syntax error, not a crash.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

// Each test gets its own fixture object and so an empty term store; nothing has to be marked or
// reset between tests, and no host is involved.
class ReaderWriter : public ::testing::Test {
protected:
    term_store t;
    word read_one(const std::string& text) {
        const read_result r = read_from_string(text, t);
        // A fatal assertion cannot be used in a function that returns a value, so after a failed
        // read the caller still gets r.query and carries on.
        EXPECT_EQ(r.status, read_result::term) << text << " -> " << r.message;
        return r.query;
    }
    // Reads every clause of `text` through a FILE, as the shell does.
    std::vector<read_result> read_all(const std::string& text) {
        // The stream reads directly from the string's buffer, so text must stay alive and
        // unchanged until fclose. The cast is needed only because fmemopen takes a non-const
        // pointer.
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        reader rd(f, t);
        std::vector<read_result> out;
        // Syntax errors are collected like terms and only end of file leaves the loop, so the
        // reader must move forward after each error or this would never finish.
        for (;;) {
            read_result r = rd.read();
            if (r.status == read_result::end_of_file) break;
            out.push_back(std::move(r));
        }
        std::fclose(f);
        return out;
    }
};

TEST_F(ReaderWriter, CanonicalTextAndReadBack) {
    struct row {
        const char* in;
        const char* writeq;
    };
    // Spaces and brackets in the expected text carry meaning. The integer -42 is written -42, but
    // the operator applied to 42 is written "- 42", so the two stay apart. In "1- -1" and "a= -1"
    // the space keeps two symbol characters from joining into one atom. With two arguments, -(a,
    // b) is the infix a-b; with three it is no operator and keeps the functional form. In the
    // number row, 0x1F is 31, 0o17 is 15, 0b101 is 5, and the quoted characters a, space and quote
    // are 97, 32 and 39.
    const row rows[] = {
        // numbers
        {"42.", "42"},
        {"-42.", "-42"},
        {"- 42.", "- 42"},
        {"-(42).", "- 42"},
        {"-(-(1)).", "- - 1"},
        {"-(-1).", "- -1"},
        {"- - 1.", "- - 1"},
        {"1 - -1.", "1- -1"},
        {"a- (-1).", "a- -1"},
        {"0x1F + 0o17 + 0b101 + 0'a + 0' + 0'''.", "31+15+5+97+32+39"},
        {"9223372036854775807.", "9223372036854775807"},
        {"-9223372036854775808.", "-9223372036854775808"},
        // atoms
        {"[].", "[]"},
        {"'[]'.", "[]"},
        {"'hello world'.", "'hello world'"},
        {"'Abc'.", "'Abc'"},
        {"'it''s'.", "'it\\'s'"},
        {"'a\\nb\\\\c'.", "'a\\nb\\\\c'"},
        {"''.", "''"},
        {"\\== .", "\\=="},
        {"f(+, '+', ;, !, '|', ',').", "f(+,+,;,!,'|',',')"},
        {"'.'.", "'.'"},
        {"'/*'.", "'/*'"},
        {"aB_9.", "aB_9"},
        {"'\\x41\\\\x42\\'.", "'AB'"},
        {R"('\a\b\f\v\e\s\t\r\"\`\101\\x42\'.)", R"('\x7\\x8\\xc\\xb\\x1b\ \t\xd\"`AB')"},  // every escape
        // compounds, lists, operators
        {"f(a, B, _C, _).", "f(a,_,_,_)"},
        {"'hello world'(x).", "'hello world'(x)"},
        {"[1, 2, 3].", "[1,2,3]"},
        {"[a | b].", "[a|b]"},
        {"[a, b | T].", "[a,b|_]"},
        {"'.'(1, []).", "[1]"},
        {"\"ab\".", "[97,98]"},
        {"a + b * c.", "a+b*c"},
        {"(a + b) * c.", "(a+b)*c"},
        {"a - b - c.", "a-b-c"},
        {"a - (b - c).", "a-(b-c)"},
        {"a ^ b ^ c.", "a^b^c"},
        {"(a ^ b) ^ c.", "(a^b)^c"},
        {"(a , b , c).", "a,b,c"},
        {"f((a, b)).", "f((a,b))"},
        {"X = (a :- b, c ; d -> e).", "_=(a:-b,c;d->e)"},
        {"a = b.", "a=b"},
        {"a \\== b.", "a\\==b"},
        {"- a.", "-a"},
        {"-(a).", "-a"},
        {"-(a, b).", "a-b"},
        {"-(a, b, c).", "-(a,b,c)"},
        {"- (a * b).", "-(a*b)"},
        {"-(-).", "-(-)"},
        {"\\+ a.", "\\+a"},
        {"- / 1.", "(-)/1"},
        {"f(- , a).", "f(-,a)"},
        {"[-].", "[-]"},
        {"a = \\+ b.", "a=(\\+b)"},
        {"a mod b rem c.", "a mod b rem c"},
        {"a= -1.", "a= -1"},
        {"{a, b}.", "{a,b}"},
        {"'{}'(x).", "{x}"},
        {"'[]'(x).", "[](x)"},
        {"{}.", "{}"},
        {":- a.", ":-a"},
        {"a - (:-).", "a-(:-)"},
        {"% comment\n /* block\n comment */ x.", "x"},
        {"f(a /* inside */, b). % after", "f(a,b)"},
    };
    for (const row& r : rows) {
        const word w = read_one(r.in);
        const std::string out = format_term(t, w, true);
        EXPECT_EQ(out, r.writeq) << r.in;
        // The space before the full stop matters for text ending in a symbol character: \==
        // followed directly by a stop would be read as one longer atom.
        const word back = read_one(out + " .");
        // Variables are all `_` in the text, so compare shapes through the text again.
        EXPECT_EQ(format_term(t, back, true), out) << "read back of " << out;
    }
}

// Without variables the terms themselves can be compared, which is stricter than comparing text. A
// writer that gave "-1" for the compound -(1) would still agree with itself after reading back,
// since the integer -1 is written the same way; identical() tells the two apart.
TEST_F(ReaderWriter, ReadBackIsIdenticalForGroundTerms) {
    const char* rows[] = {"f(- 1, -1, 1 - 1, a-(-1), - (-1), -(-(a)), 2^(-1), (- 1)^2, (-1)^2).",
                          "[a = b, (c :- d), (e, f), 'x y'(z), '\\\\', [], '[]'(1)].",
                          "g(a*(b+c), (a*b)+c, a-(b+c), -(3)^2, \\+ (\\+ a), - (- (- a))).",
                          "h(1 =.. 2, (a->b;c), (a;b->c), - (1), 1 - 2 - 3, 1-(2-3)).",
                          "k(f(;), (;), ('|'), f(!), '\\n', 'don''t', 0'\\t)."};
    for (const char* in : rows) {
        const word w = read_one(in);
        const std::string out = format_term(t, w, true);
        EXPECT_TRUE(t.identical(w, read_one(out + " ."))) << in << " wrote " << out;
    }
}

// There is no read back here because unquoted text loses information: the atom 'A' is written as
// A, which would be read as a variable.
TEST_F(ReaderWriter, WriteIsUnquoted) {
    EXPECT_EQ(format_term(t, read_one("f('hello world', 'A', [x, 'y z'], 'it''s', -1, 'a'+'B')."), false),
              "f(hello world,A,[x,y z],it's,-1,a+B)");
    // The newline character itself is written, not its escape.
    EXPECT_EQ(format_term(t, read_one("'\\n'."), false), "\n");
}

TEST_F(ReaderWriter, VariablesInOrderOfFirstAppearance) {
    const read_result r = read_from_string("f(Y, X, _, _Z, Y, X1).", t);
    ASSERT_EQ(r.status, read_result::term);
    std::vector<std::string> names;
    for (const auto& v : r.variables) names.push_back(v.name);
    // A repeated name is listed once, at its first place, and the anonymous _ is left out, while
    // _Z counts as a named variable.
    EXPECT_EQ(names, (std::vector<std::string>{"Y", "X", "_Z", "X1"}));
    // Argument 5 is the second Y, so both occurrences must lead to the same variable.
    EXPECT_EQ(t.deref(r.variables[0].var), t.deref(t.arg(r.query, 5)));
}

TEST_F(ReaderWriter, SyntaxErrorsAndRecovery) {
    struct row {
        const char* text;
        int line;
        const char* message;
    };
    // The line is where the trouble lies, not always where reading began: the list left open on
    // the second line gives 2, and the quote opened after two empty lines gives 3. The integer
    // limits depend on the sign: 9223372036854775808 is refused, though the same digits after a
    // minus are accepted in the table of canonical text. Messages are compared whole, so a change
    // of wording in the reader has to be repeated here.
    const row rows[] = {
        {"f(a.", 1, "unexpected end of clause"},
        {"f(a b).", 1, "expected ')'"},
        {"X = .", 1, "unexpected end of clause"},
        {"a b.", 1, "operator expected"},
        {"a = b = c.", 1, "operator expected"},
        {"f(", 1, "unexpected end of file"},
        {"x", 1, "unexpected end of file"},  // a whole term, but the input ends before its full stop
        {"f(a,\n  [b", 2, "unexpected end of file"},
        {"\n\n'abc\n", 3, "unterminated quoted atom"},
        {"\"abc\n", 1, "unterminated string"},
        {"/* never closed", 1, "unterminated block comment"},
        {"X = 18446744073709551616.", 1, "integer too large (more than 64 bits)"},
        {"X = 9223372036854775808.", 1, "integer too large (more than 64 bits)"},
        {"X = -9223372036854775809.", 1, "integer too large (more than 64 bits)"},
        {"X = 1.5.", 1, "floating-point numbers are not supported"},
        {"X = 'a\\qb'.", 1, "undefined escape sequence"},
        {"X = '\\0\\'.", 1, "NUL character in quoted text"},
        {"X = `a`.", 1, "back-quoted text is not supported"},
        {"X = [a|b|c].", 1, "expected ']' or '|'"},
        {"X = ).", 1, "unexpected ')'"},
        {"X = \x01.", 1, "illegal character"},
    };
    for (const row& r : rows) {
        const read_result res = read_from_string(r.text, t);
        EXPECT_EQ(res.status, read_result::syntax_error) << r.text;
        EXPECT_EQ(res.line, r.line) << r.text;
        EXPECT_EQ(res.message, r.message) << r.text;
    }
    // After each error reading resumes after the next full stop, not inside a quoted atom.
    const auto all = read_all("ok1.\nbad bad.\nok2.\nf('a. b' c).\nok3.\nX = .\nok4.\n'open\nskipped. ok5.");
    std::vector<std::string> seen;
    // Terms are recorded by their text and errors only by line, so one list checks both what was
    // read and in what order.
    for (const auto& r : all)
        seen.push_back(r.status == read_result::term ? format_term(t, r.query, true)
                                                     : "error@" + std::to_string(r.line));
    EXPECT_EQ(seen, (std::vector<std::string>{"ok1", "error@2", "ok2", "error@4", "ok3", "error@6", "ok4",
                                              "error@8", "ok5"}));
}

TEST_F(ReaderWriter, DeepAndLongInputs) {
    constexpr int kLong = 50'000;
    std::string nested;
    for (int i = 0; i < kLong; ++i) nested += "f(";
    nested += "x";
    for (int i = 0; i < kLong; ++i) nested += ")";
    // The brackets balance, so the clause is well formed and depth is the only ground for refusing
    // it; the message check below confirms that this is the reason.
    const read_result deep = read_from_string(nested + ".", t);
    EXPECT_EQ(deep.status, read_result::syntax_error);
    EXPECT_EQ(deep.message, "term too deeply nested");

    std::string ok;
    // The counterpart of the refusal above: a nesting of nearly half kMaxNesting must still be
    // accepted, so the reader cannot pass by refusing moderately deep terms.
    for (int i = 0; i < kMaxNesting / 2 - 10; ++i) ok += "g(";
    ok += "x";
    for (int i = 0; i < kMaxNesting / 2 - 10; ++i) ok += ")";
    EXPECT_EQ(read_from_string(ok + ".", t).status, read_result::term);

    // Each unit makes the reader go deeper by a different route. Brackets here are never closed,
    // so those inputs are wrong in any case and only the status is checked. A chain of prefix
    // minuses is valid syntax, as "- - 1." shows, so there the error must come from the depth.
    for (const char* unit : {"(", "[", "- ", "\\+ ", "a = (", "{"}) {
        std::string s;
        for (int i = 0; i < kLong; ++i) s += unit;
        EXPECT_EQ(read_from_string(s + "x.", t).status, read_result::syntax_error) << unit;
    }

    // Long flat inputs are not nested: lists, conjunctions, sums.
    std::string list = "[", conj, sum;
    // The sum groups to the left and the conjunction to the right, so both terms are 50,000
    // operators deep although the text has no brackets. The nesting limit must not count such
    // chains, nor the elements of a list.
    for (int i = 0; i < kLong; ++i) {
        list += (i ? ",1" : "1");
        conj += (i ? ",true" : "true");
        sum += (i ? "+1" : "1");
    }
    // The last input is a single atom of 50,000 letters, which tests token length instead of the
    // number of terms.
    for (const std::string& s : {list + "]", conj, sum, std::string(kLong, 'a')}) {
        const read_result r = read_from_string(s + ".", t);
        EXPECT_EQ(r.status, read_result::term) << r.message;
    }
}

}  // namespace
}  // namespace bdds::embedded
