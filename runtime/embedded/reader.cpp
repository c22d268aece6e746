// The term reader: standard Prolog clauses ended by a full stop, with % and /* */ comments,
// integers (decimal, 0x, 0o, 0b, 0'c; larger than 64 bits is a syntax error), plain, quoted
// and symbol-char atoms, variables, compound terms, lists, {}/1, "codes" and the operators of
// the shared table. Operator chains are folded on a local stack; only parentheses, arguments,
// list elements and prefix operands nest, and that nesting is bounded by kMaxNesting, so no
// input can exhaust the C stack. After a syntax error the input is skipped past the next
// full stop, so reading resumes with the clause after it.
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

// Carries a parse failure from deep in the recursion to parser::read, the one place that catches
// it. Characters flow from source through tokenizer to parser, one token at a time; a lexical
// fault travels as an error token and becomes this exception only when the parser cannot accept
// that token. read then turns it into a result and skips to the end of the clause.
struct syntax_error {
    int line;
    std::string message;
};

struct token {
    enum kind { name, var, integer, string, punct, end, eof, error } what = eof;
    std::string text;  // name, var, string (bytes), punct (one char), error (the message)
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // Set for '...' names only. A quoted '-' before a digit stays an atom, while a bare - makes a
    // negative number.
    bool quoted = false;
    // Whether blanks or a comment came just before the token; this tells f(x), a compound, from f
    // (x).
    bool layout_before = false;
    int line = 1;
    // Tests the kind as well as the text, so a quoted atom ',' is not taken for the comma that
    // separates arguments.
    bool is_punct(char c) const { return what == punct && text.size() == 1 && text[0] == c; }
};

bool is_layout(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Appends cp as one to four bytes, the lead byte holding the top bits and each later byte six
// more. For 0xE9: 0xC0 | 3 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<std::uint32_t> code_points(std::string_view s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) extra = 0;
        // The mask keeps the payload bits of the lead byte: 0x1F with one byte to follow, 0x0F
        // with two, 0x07 with three.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // The last continuation byte must lie inside the text, so a sequence cut off at the end
        // fails here before any byte past the end is read.
        bool ok = i + static_cast<std::size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is consumed on failure, and the bytes after it are looked at afresh:
        // E2 82 41 gives the three codes 0xE2, 0x82 and 0x41.
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += static_cast<std::size_t>(extra) + 1;
        }
    }
    return out;
}

// Characters of a file or a string, with push-back. An interactive source (a terminal)
// shows a prompt each time it starts a line of the file: "?- " while no token of the clause
// has been read, "|    " on its continuation lines.
class source {
public:
    explicit source(std::FILE* f, bool interactive = false) : file_(f), interactive_(interactive) {}
    // Keeps a view, not a copy: the text must outlive the source.
    explicit source(std::string_view s) : text_(s) {}
    int get() {
        int c;
        // Pushed-back characters come first, the latest pushed being the first out. They bypass
        // line_start_, so reading a newline a second time shows no second prompt.
        if (!back_.empty()) {
            c = back_.back();
            back_.pop_back();
        } else if (file_ != nullptr && !ended_) {
            if (interactive_ && line_start_) console_prompt(clause_begun_ ? "|    " : "?- ");
            c = std::getc(file_);
            line_start_ = c == '\n';
            if (c == EOF) {
                ended_ = true;  // read no further, and prompt no more, once the input has ended
                if (interactive_) console_end_of_input();
            }
        } else if (file_ != nullptr) {
            c = EOF;
        } else {
            // The cast keeps bytes from 0x80 up positive, so that byte 0xFF is not mistaken for
            // EOF.
            c = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : EOF;
        }
        // Counted whenever a newline is handed out, pushed back or not; unget takes the count
        // back, so peeking leaves line() unchanged.
        if (c == '\n') ++line_;
        return c;
    }
    // Accepts EOF too, which get then returns once more; this lets peek and peek2 be used at the
    // end of input.
    void unget(int c) {
        if (c == '\n') --line_;
        back_.push_back(c);
    }
    int peek() {
        const int c = get();
        unget(c);
        return c;
    }
    // Pushes back in reverse order so that the first character comes out first. Two characters of
    // push-back are more than std::ungetc guarantees, hence the source's own stack.
    int peek2() {
        const int a = get();
        const int b = get();
        unget(b);
        unget(a);
        return b;
    }
    int line() const { return line_; }
    void clause_begun(bool begun) { clause_begun_ = begun; }

private:
    std::FILE* file_ = nullptr;
    bool interactive_ = false;
    bool line_start_ = true;
    bool clause_begun_ = false;
    bool ended_ = false;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<int> back_;
    int line_ = 1;
};

// The escapes of one character after a backslash, and the character each stands for.
struct escape_entry {
    char written;
    char means;
};
// Has neither x nor digits, since those begin numeric escapes, which escape tries after this
// table.
constexpr std::array kEscapes = {
    escape_entry{'n', '\n'}, escape_entry{'t', '\t'},  escape_entry{'r', '\r'},  escape_entry{'a', '\a'},
    escape_entry{'b', '\b'}, escape_entry{'f', '\f'},  escape_entry{'v', '\v'},  escape_entry{'e', 27},
    escape_entry{'s', ' '},  escape_entry{'\\', '\\'}, escape_entry{'\'', '\''}, escape_entry{'"', '"'},
    escape_entry{'`', '`'},
};

const escape_entry* find_escape(int c) {
    for (const escape_entry& e : kEscapes)
        if (e.written == c) return &e;
    return nullptr;
}

class tokenizer {
public:
    explicit tokenizer(source& src) : src_(src) {}

    token next() {
        token t;
        // Skipping can itself fail the token, on an unterminated comment; the line set there is
        // then kept, so the error names where the comment opened.
        t.layout_before = skip_layout(t);
        if (t.what == token::error) return t;
        // Taken after the layout and before the first character, so a token that spans lines
        // reports the line it starts on.
        t.line = src_.line();
        const int c = src_.get();
        if (c == EOF) {
            t.what = token::eof;
        } else if (std::isdigit(c)) {
            number(c, t);
        } else if (c == '_' || std::isupper(c)) {
            t.what = token::var;
            t.text = static_cast<char>(c);
            alnum_rest(t.text);
        } else if (std::islower(c) || c >= 128) {
            t.what = token::name;
            t.text = static_cast<char>(c);
            alnum_rest(t.text);
        } else if (c == '\'') {
            t.what = token::name;
            t.quoted = true;
            quoted('\'', t);
        } else if (c == '"') {
            t.what = token::string;
            quoted('"', t);
        } else if (is_symbol_char(c)) {
            // Takes the longest run of symbol characters. A full stop must therefore stand apart
            // from a symbol atom: in `X = +.` the last token is the atom `+.`, and the clause goes
            // on.
            t.text = static_cast<char>(c);
            while (is_symbol_char(src_.peek())) t.text += static_cast<char>(src_.get());
            // One character of lookahead settles whether a lone dot ends the clause. At a terminal
            // that is the newline just typed, so the query can run without waiting for another
            // line.
            const int after = src_.peek();
            t.what = t.text == "." && (after == EOF || is_layout(after) || after == '%') ? token::end
                                                                                         : token::name;
        } else if (c == '!' || c == ';') {
            t.what = token::name;
            t.text = static_cast<char>(c);
        } else if (std::strchr("()[]{},|", c) != nullptr) {
            t.what = token::punct;
            t.text = static_cast<char>(c);
        } else if (c == '`') {
            fail(t, "back-quoted text is not supported");
        } else {
            fail(t, "illegal character");
        }
        return t;
    }

private:
    // Marks the token instead of throwing, so skip_clause can go on taking tokens through faulty
    // text. The message replaces whatever text had been gathered.
    static void fail(token& t, std::string message) {
        t.what = token::error;
        t.text = std::move(message);
    }

    // Returns whether anything was skipped, a comment counting as layout. A % comment is read up
    // to its newline, which the next turn of the loop takes.
    bool skip_layout(token& t) {
        bool skipped = false;
        for (;;) {
            const int c = src_.peek();
            if (is_layout(c)) {
                src_.get();
            } else if (c == '%') {
                while (src_.peek() != '\n' && src_.peek() != EOF) src_.get();
            } else if (c == '/' && src_.peek2() == '*') {
                t.line = src_.line();
                src_.get();
                src_.get();
                int prev = 0, d;
                while ((d = src_.get()) != EOF && !(prev == '*' && d == '/')) prev = d;
                if (d == EOF) {
                    fail(t, "unterminated block comment");
                    return true;
                }
            } else {
                return skipped;
            }
            skipped = true;
        }
    }

    void alnum_rest(std::string& s) {
        while (is_alnum_char(src_.peek())) s += static_cast<char>(src_.get());
    }

    void number(int c, token& t) {
        t.what = token::integer;
        if (c == '0' && src_.peek() == '\'') {
            src_.get();
            character_code(t);
            return;
        }
        int base = 10;
        if (c == '0') {
            const int p = src_.peek();
            const int want = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 0;
            // The prefix counts only when a digit of its base follows. `0xF` is 15, but `0b2` is
            // the integer 0 followed by the name b2.
            if (want != 0 && digit_value(src_.peek2(), want) >= 0) {
                src_.get();
                base = want;
                c = src_.get();
            }
        }
        accumulate(t, digit_value(c, base), base);
        while (digit_value(src_.peek(), base) >= 0) accumulate(t, digit_value(src_.get(), base), base);
        // Only a dot with a digit after it makes a fraction, so in `X = 1.` the dot is left to be
        // read as the full stop.
        if (base == 10 && src_.peek() == '.' && std::isdigit(src_.peek2())) skip_float(t);
    }

    // After 0': the code of the character written next (an escape, a quote, a UTF-8 sequence).
    void character_code(token& t) {
        const int d = src_.get();
        std::uint32_t cp = 0;
        if (d == '\\') {
            // escape wants somewhere to append; only cp is used here. For `0'\n` that gives 10.
            std::string s;
            if (!escape(s, cp, t)) return;
        } else if (d == '\'') {
            if (src_.peek() == '\'') src_.get();  // 0''' and 0'' both give the quote
            cp = '\'';
        } else if (d == EOF || d == '\n') {
            fail(t, "character code expected after 0'");
            return;
        } else {
            // Gathers the continuation bytes of a UTF-8 character, so é (C3 A9) gives 233. bytes
            // holds at least d, so front() is valid, and a malformed sequence gives the code of
            // its first byte.
            std::string bytes(1, static_cast<char>(d));
            if (d >= 0xC0)
                while ((src_.peek() & 0xC0) == 0x80 && src_.peek() != EOF)
                    bytes += static_cast<char>(src_.get());
            cp = code_points(bytes).front();
        }
        t.magnitude = cp;
    }

    // The rest of a number with a fraction and maybe an exponent, read past so that reading
    // resumes after it.
    void skip_float(token& t) {
        src_.get();
        while (std::isdigit(src_.peek())) src_.get();
        if (src_.peek() == 'e' || src_.peek() == 'E') {
            src_.get();
            if (src_.peek() == '+' || src_.peek() == '-') src_.get();
            while (std::isdigit(src_.peek())) src_.get();
        }
        // Called last, once the digits are consumed, so the next token starts after the number and
        // not in the middle of it.
        fail(t, "floating-point numbers are not supported");
    }

    // Gives -1 for anything that is no digit of the base, EOF included, which is what ends the
    // digit loops.
    static int digit_value(int c, int base) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        return v >= 0 && v < base ? v : -1;
    }

    static void accumulate(token& t, int digit, int base) {
        const std::uint64_t b = static_cast<std::uint64_t>(base), d = static_cast<std::uint64_t>(digit);
        // Tested before multiplying, as the product itself would wrap. In base 10,
        // 1844674407370955161 may be followed by 5, which gives the largest 64-bit value, but not
        // by 6. The flag stays set, and make_integer refuses the token whatever magnitude then
        // holds.
        if (t.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / b) t.overflow = true;
        t.magnitude = t.magnitude * b + d;
    }

    // After a backslash: appends the character meant, or fails the token; false on failure.
    bool escape(std::string& out, std::uint32_t& cp, token& t) {
        const int c = src_.get();
        if (const escape_entry* e = find_escape(c)) {
            cp = static_cast<unsigned char>(e->means);
        } else if (c == 'x' || (c >= '0' && c <= '7')) {
            if (!numeric_escape(c, cp, t)) return false;
        } else {
            fail(t, "undefined escape sequence");
            return false;
        }
        // Applies to `0'\0\` as well as to quoted text. It also catches \x with no digits after
        // it, whose value is 0.
        if (cp == 0) {
            fail(t, "NUL character in quoted text");
            return false;
        }
        append_utf8(out, cp);
        return true;
    }

    // \xHH..\ (hexadecimal) or \OOO..\ (octal, its first digit c already read); the closing
    // backslash may be left out.
    bool numeric_escape(int c, std::uint32_t& cp, token& t) {
        const int base = c == 'x' ? 16 : 8;
        std::uint64_t v = c == 'x' ? 0 : static_cast<std::uint64_t>(c - '0');
        // Takes as many digits as follow, so without the closing backslash a later digit joins in:
        // `\x41\b` is A and then b, while `\x41b` is the one code 0x41B.
        while (digit_value(src_.peek(), base) >= 0) {
            v = v * static_cast<std::uint64_t>(base) +
                static_cast<std::uint64_t>(digit_value(src_.get(), base));
            // Checked after each digit, which also keeps v far from overflowing however long the
            // escape is.
            if (v > 0x10FFFF) {
                fail(t, "character code too large in escape");
                return false;
            }
        }
        if (src_.peek() == '\\') src_.get();
        cp = static_cast<std::uint32_t>(v);
        return true;
    }

    // A bad escape or a NUL fails the token, but the text is still read to its closing quote
    // so that reading resumes after it.
    void quoted(int q, token& t) {
        for (;;) {
            const int c = src_.get();
            // A raw newline ends the text as an error and is consumed, so one forgotten quote
            // spoils its own line and does not swallow the rest of the input. This message
            // replaces an earlier one about a bad escape.
            if (c == EOF || c == '\n') {
                fail(t, q == '\'' ? "unterminated quoted atom" : "unterminated string");
                return;
            }
            const bool failed = t.what == token::error;
            if (c == q) {
                // A doubled quote stands for one: 'it''s' is the atom it's. A single one closes
                // the text.
                if (src_.peek() != q) return;
                src_.get();
                if (!failed) t.text += static_cast<char>(q);
            } else if (c == '\\') {
                if (src_.peek() == '\n') {  // a backslash at the end of a line continues the text
                    src_.get();
                    continue;
                }
                std::uint32_t cp;
                if (failed) {
                    // Once the token has failed, the character after a backslash is dropped
                    // undecoded, so that an escaped quote still does not end the text.
                    if (src_.peek() != '\n' && src_.peek() != EOF) src_.get();
                } else if (!escape(t.text, cp, t)) {
                    t.what = token::error;
                }
            } else if (c == 0) {
                if (t.what != token::error) fail(t, "NUL character in quoted text");
            } else if (t.what != token::error) {
                t.text += static_cast<char>(c);
            }
        }
    }

    // The same source the parser holds. The parser reads characters from it directly only when
    // memory has run out.
    source& src_;
};

// Recursive descent with one token of lookahead, building terms straight into the term store. Only
// variable names and the lookahead need resetting between clauses; the position in the input
// carries on from one read to the next.
class parser {
public:
    parser(source& src, term_store& terms) : src_(src), tok_(src), t_(terms) {}

    read_result read() {
        read_result r;
        vars_.clear();
        var_index_.clear();
        r.variables.clear();
        // Must come before the first peek, which may prompt: a new clause gets "?- " and not the
        // continuation prompt.
        src_.clause_begun(false);
        // Still true from the clause before; left so, skip_clause would stop at once and leave the
        // rest of a faulty clause to be read as a new one.
        last_was_end_ = false;
        try {
            // Input that ends before any token is a normal end. Ending later, inside a clause, is
            // a syntax error.
            if (peek().what == token::eof) {
                take();
                r.status = read_result::end_of_file;
                return r;
            }
            const auto [term, prio] = parse(1200);
            (void)prio;
            const token& t = peek();
            // The token is checked before it is taken, so an error found here leaves it for
            // skip_clause, which looks for the full stop from this token on.
            if (t.what != token::end) fail_at(t, "operator expected");
            take();
            r.status = read_result::term;
            r.query = term;
            for (auto& [name, w] : vars_) r.variables.push_back({name, w});
        } catch (const syntax_error& e) {
            r.status = read_result::syntax_error;
            r.line = e.line;
            r.message = e.message;
            skip_clause();
        } catch (const std::bad_alloc&) {
            // Drops anything already stored in the result, such as a partly filled variable list.
            r = read_result{};
            r.status = read_result::no_memory;
            skip_clause_without_memory();
        }
        return r;
    }

private:
    struct parsed {
        word term;
        int priority;
    };

    // The reference is good only until the next take, which empties ahead_. Code that needs the
    // token longer must copy it, as parse does with op_tok.
    const token& peek() {
        if (!ahead_) {
            ahead_ = tok_.next();
            // Set after the token is read, so blank lines before a clause still show "?- " and
            // lines after its first token show the continuation prompt.
            src_.clause_begun(true);
        }
        return *ahead_;
    }
    token take() {
        peek();
        token t = std::move(*ahead_);
        ahead_.reset();
        // Lets recovery know whether the clause's end has gone by already.
        last_was_end_ = t.what == token::end || t.what == token::eof;
        return t;
    }
    // The input ending inside a clause says so, whatever was expected there.
    [[noreturn]] void fail_at(const token& t, const char* message) {
        throw syntax_error{t.line, t.what == token::error ? t.text
                                   : t.what == token::eof ? "unexpected end of file"
                                                          : std::string(message)};
    }
    // Does nothing when the offending token was itself the end: in `foo( .` the full stop has been
    // taken by then, and skipping further would lose the next clause. It stops at the end of input
    // too, since eof also sets last_was_end_.
    void skip_clause() {
        while (!last_was_end_) take();
    }
    // Tokens need memory: the rest of the clause is skipped a character at a time, to a full
    // stop followed by layout (one inside quotes ends it early, as a syntax error's skip may).
    void skip_clause_without_memory() {
        vars_.clear();
        vars_.shrink_to_fit();
        var_index_.clear();
        depth_ = 0;
        // Worked out before the lookahead is dropped. If the full stop was already read, skipping
        // characters would eat the following clause.
        const bool ended =
            last_was_end_ || (ahead_ && (ahead_->what == token::end || ahead_->what == token::eof));
        ahead_.reset();
        if (ended) return;
        for (int c = src_.get(); c != EOF; c = src_.get()) {
            const int after = c == '.' ? src_.peek() : 0;
            if (c == '.' && (after == EOF || is_layout(after) || after == '%')) break;
        }
        last_was_end_ = true;
    }

    struct depth_guard {
        int& depth;
        depth_guard(int& d, const token& t) : depth(d) {
            if (++depth > kMaxNesting) throw syntax_error{t.line, "term too deeply nested"};
        }
        ~depth_guard() { --depth; }
    };

    word make_integer(const token& t, bool negative) {
        // A negative number may be one larger in magnitude: -9223372036854775808 is accepted,
        // 9223372036854775808 is not.
        const std::uint64_t limit =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
        if (t.overflow || t.magnitude > limit) fail_at(t, "integer too large (more than 64 bits)");
        // Negated while unsigned, because the magnitude of the smallest value does not fit a
        // signed 64-bit integer.
        if (negative) return t_.integer(static_cast<std::int64_t>(0 - t.magnitude));
        return t_.integer(static_cast<std::int64_t>(t.magnitude));
    }

    // The clause's named variables, in order of first appearance, found by name in a hash.
    word variable(const std::string& name) {
        // Each _ is a new variable and is not recorded, so it never appears among the clause's
        // named variables.
        if (name == "_") return t_.variable();
        // Stores the index the new entry is about to get, so the emplace_back below must follow
        // directly. In f(X,Y,X), X gets 0 and Y gets 1, and the second X finds 0 again.
        const auto [it, fresh] = var_index_.try_emplace(name, vars_.size());
        if (!fresh) return vars_[it->second].second;
        vars_.emplace_back(name, t_.variable());
        return vars_.back().second;
    }

    // True when the token can end an operand, so an operator atom before it stands alone.
    static bool ends_operand(const token& t) {
        // An infix operator that is not also a prefix one cannot start an operand: in `- = x` the
        // minus is an atom. In `- - 1` the second minus may start one, so the first is applied to
        // it.
        return t.what == token::end || t.what == token::eof || t.is_punct(')') || t.is_punct(',') ||
               t.is_punct('|') || t.is_punct(']') || t.is_punct('}') ||
               (t.what == token::name && infix_op(t.text) && !prefix_op(t.text));
    }

    // Reads one operand without any infix operator after it. max matters only to a prefix
    // operator, whose priority name_primary caps with it; every other operand has priority 0.
    parsed parse_primary(int max) {
        token t = take();
        depth_guard guard(depth_, t);
        switch (t.what) {
            case token::integer:
                return {make_integer(t, false), 0};
            case token::var:
                return {variable(t.text), 0};
            case token::string:
                return {codes(t.text), 0};
            case token::name:
                return name_primary(t, max);
            case token::punct:
                break;
            case token::end:
                fail_at(t, "unexpected end of clause");
            case token::eof:
                fail_at(t, "unexpected end of file");
            case token::error:
                fail_at(t, "");
        }
        if (t.is_punct('(')) {
            // Parentheses start again at the full 1200 and give priority 0, so any term can stand
            // inside them where only 999 or less would be allowed.
            const parsed inner = parse(1200);
            expect(')');
            return {inner.term, 0};
        }
        if (t.is_punct('[')) return {bracketed_list(), 0};
        if (t.is_punct('{')) return {curly_term(), 0};
        fail_at(t, t.is_punct(')')   ? "unexpected ')'"
                   : t.is_punct(']') ? "unexpected ']'"
                   : t.is_punct('}') ? "unexpected '}'"
                   : t.is_punct('|') ? "unexpected '|'"
                                     : "unexpected ','");
    }

    // "text": the list of its code points.
    word codes(const std::string& text) {
        // Goes by code points and not bytes: "ab" becomes [97,98], é is one element, and "" gives
        // [].
        std::vector<word> items;
        for (std::uint32_t cp : code_points(text)) items.push_back(t_.integer(cp));
        return list(items, term_store::atom_word(kNil));
    }

    // After '[': the list's elements and tail, or [] (an atom, or a functor before '(').
    word bracketed_list() {
        if (peek().is_punct(']')) {
            take();
            return opens_arguments(peek()) ? arguments("[]") : term_store::atom_word(kNil);
        }
        // 999 is one below the comma's 1000, so parse stops at a comma and leaves it as the
        // separator.
        std::vector<word> items{parse(999).term};
        while (peek().is_punct(',')) {
            take();
            items.push_back(parse(999).term);
        }
        word tail = term_store::atom_word(kNil);
        if (peek().is_punct('|')) {
            take();
            tail = parse(999).term;
        }
        expect(']');
        return list(items, tail);
    }

    // After '{': {}/1 around a term, or {} (an atom, or a functor before '(').
    word curly_term() {
        const word curly = t_.atom("{}");
        if (peek().is_punct('}')) {
            take();
            return opens_arguments(peek()) ? arguments("{}") : curly;
        }
        // At 1200 a comma is an operator, so {a,b} has a single argument, the term ','(a,b).
        const parsed inner = parse(1200);
        expect('}');
        return t_.compound(t_.atom_of(curly), {inner.term});
    }

    // The layout matters for operators as well: `-(1,2)` is a compound with two arguments, `-
    // (1,2)` the prefix minus applied to one comma term.
    static bool opens_arguments(const token& t) { return t.is_punct('(') && !t.layout_before; }

    // Functional notation: the name has been read and the '(' right after it is next.
    word arguments(const std::string& name) {
        take();
        std::vector<word> args{parse(999).term};
        while (peek().is_punct(',')) {
            take();
            args.push_back(parse(999).term);
        }
        expect(')');
        return t_.compound(t_.atom_of(t_.atom(name)), args);
    }

    parsed name_primary(const token& t, int max) {
        const token& next = peek();
        if (opens_arguments(next)) return {arguments(t.text), 0};
        // Makes `-1` an integer but `- 1` the compound -(1). It is reached only where an operand
        // is expected: in `a -1` the minus has already been taken by parse as the infix operator.
        if (!t.quoted && t.text == "-" && next.what == token::integer && !next.layout_before) {
            return {make_integer(take(), true), 0};
        }
        if (auto op = prefix_op(t.text); op && !ends_operand(next)) {
            // An operator above the limit is lowered to it instead of being refused, so one of
            // priority 1200 can stand in an argument, where max is 999; its operand is then held
            // to 999 too.
            const int p = std::min(op->priority, max);
            const int arg_max = std::min(op->type == op_type::fy ? op->priority : op->priority - 1, p);
            const parsed operand = parse(arg_max);
            return {t_.compound(t_.atom_of(t_.atom(t.text)), {operand.term}), p};
        }
        // An operator with no operand is a plain atom of priority 0, so it can be an argument, as
        // in [-].
        return {t_.atom(t.text), 0};
    }

    void expect(char c) {
        const token& t = peek();
        if (!t.is_punct(c)) {
            const std::string m = c == ')'   ? "expected ')'"
                                  : c == ']' ? "expected ']' or '|'"
                                             : "expected '}'";
            fail_at(t, t.what == token::end ? "unexpected end of clause" : m.c_str());
        }
        take();
    }

    word list(const std::vector<word>& items, word tail) {
        // Built from the last item back, since each cell needs its tail first: [a,b|T] makes
        // '.'(b,T), then '.'(a, that). With no items the tail itself is returned.
        for (std::size_t i = items.size(); i-- > 0;) tail = t_.compound(kDot, {items[i], tail});
        return tail;
    }

    // A right-associative operator with its left operand, waiting for its right side. Priorities
    // never rise from the bottom of the stack to the top.
    struct pending_op {
        word left;
        atom_id name;
        int priority;
    };

    // Operator-precedence parsing; right-associative chains are held on `pending` and folded
    // when an operator of higher priority, or the end of the operand, arrives.
    parsed parse(int max) {
        parsed left = parse_primary(max);
        std::vector<pending_op> pending;
        // Makes the current operand the right side of the top entry. For `a,b,c`, a and b wait
        // while left is c; folding gives ','(b,c), then ','(a,','(b,c)).
        auto fold = [&] {
            const pending_op p = pending.back();
            pending.pop_back();
            left = {t_.compound(p.name, {p.left, left.term}), p.priority};
        };
        for (;;) {
            const token& t = peek();
            std::optional<op_def> op;
            // The comma is punctuation to the tokenizer and becomes an operator only here; with
            // max at 999 the test below turns it away, leaving it to the caller.
            if (t.is_punct(','))
                op = op_def{1000, op_type::xfy};
            else if (t.what == token::name)
                op = infix_op(t.text);
            if (!op) break;
            const int p = op->priority;
            while (!pending.empty() && p > pending.back().priority) fold();
            // While an operator is pending, what follows belongs to its right operand and must fit
            // its priority, not just the caller's max.
            const int cur_max = pending.empty() ? max : pending.back().priority;
            // Only yfx allows its own priority on the left. `1-2-3` becomes (1-2)-3, since 500
            // fits 500; `a=b=c` stops at the second =, as 700 exceeds 699, and read reports
            // "operator expected".
            const int left_max = op->type == op_type::yfx ? p : p - 1;
            if (p > cur_max || left.priority > left_max) break;
            const token op_tok = take();
            const atom_id name = op_tok.is_punct(',') ? kComma : t_.atom_of(t_.atom(op_tok.text));
            if (op->type == op_type::xfy) {
                pending.push_back({left.term, name, p});
                // Only the next operand is read, not a whole term, so a long chain grows `pending`
                // and not the C stack.
                left = parse_primary(p);
            } else {
                depth_guard guard(depth_, op_tok);
                // p - 1 keeps an operator of the same priority out of the right operand, so in
                // `1-2-3` this reads just 2 and the loop meets the second minus.
                const parsed right = parse(p - 1);
                left = {t_.compound(name, {left.term, right.term}), p};
            }
        }
        while (!pending.empty()) fold();
        return left;
    }

    source& src_;
    tokenizer tok_;
    term_store& t_;
    std::optional<token> ahead_;
    std::vector<std::pair<std::string, word>> vars_;
    std::unordered_map<std::string, std::size_t> var_index_;
    bool last_was_end_ = false;
    int depth_ = 0;
};

}  // namespace

struct reader::impl {
    impl(std::FILE* in, term_store& terms, bool interactive) : src(in, interactive), p(src, terms) {}
    impl(std::string_view text, term_store& terms) : src(text), p(src, terms) {}
    // Must be declared before p: members are built in this order, and the parser and its tokenizer
    // keep references to src.
    source src;
    parser p;
};

reader::reader(std::FILE* in, term_store& terms, bool interactive)
    : impl_(std::make_unique<impl>(in, terms, interactive)) {}
// Defined here, where impl is complete, as std::unique_ptr needs in order to delete it.
reader::~reader() = default;
read_result reader::read() { return impl_->p.read(); }

// Reads the first clause only and ignores any text after it. The text needs its own full stop:
// `foo` alone is a syntax error, "unexpected end of file".
read_result read_from_string(std::string_view text, term_store& terms) {
    reader::impl i(text, terms);
    return i.p.read();
}

}  // namespace bdds::embedded
