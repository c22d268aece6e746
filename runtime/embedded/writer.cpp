// The operator table and the term writer: write and writeq, with operators written as
// operators, no blanks after commas, lists as [a,b|T] and unbound variables as `_`.
// A blank goes between two pieces only where they would otherwise read back as one token
// (two symbol-char pieces, two alphanumeric pieces) or where a prefix operator meets a
// number or an opening parenthesis. The walk keeps its own stack, so depth is no limit.
#include <array>
#include <cctype>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {
namespace {

// Turns a term into text by running a stack of pending work instead of recursing. Popping a term
// emits its first piece at once and pushes the remainder in reverse, so operands, separators and
// closing brackets come off in reading order. Two operator tables supply the priorities that
// decide between operator and canonical form and where parentheses go. Text is appended through
// one routine that looks at the last character written to decide on a blank, so pieces must reach
// it in output order. The character tests serve both that decision and the quoting of atoms.
struct op_entry {
    std::string_view name;
    op_def def;
};

// A higher number binds more loosely. An x side takes an operand of strictly lower priority than
// the operator, a y side one of equal priority too, so the type settles how a chain of the same
// operator groups.
constexpr std::array kInfix = {
    op_entry{":-", {1200, op_type::xfx}},  op_entry{"-->", {1200, op_type::xfx}},
    op_entry{";", {1100, op_type::xfy}},   op_entry{"->", {1050, op_type::xfy}},
    op_entry{",", {1000, op_type::xfy}},   op_entry{"=", {700, op_type::xfx}},
    op_entry{"\\=", {700, op_type::xfx}},  op_entry{"==", {700, op_type::xfx}},
    op_entry{"\\==", {700, op_type::xfx}}, op_entry{"@<", {700, op_type::xfx}},
    op_entry{"@>", {700, op_type::xfx}},   op_entry{"@=<", {700, op_type::xfx}},
    op_entry{"@>=", {700, op_type::xfx}},  op_entry{"=..", {700, op_type::xfx}},
    op_entry{"is", {700, op_type::xfx}},   op_entry{"=:=", {700, op_type::xfx}},
    op_entry{"=\\=", {700, op_type::xfx}}, op_entry{"<", {700, op_type::xfx}},
    op_entry{">", {700, op_type::xfx}},    op_entry{"=<", {700, op_type::xfx}},
    op_entry{">=", {700, op_type::xfx}},   op_entry{":", {200, op_type::xfy}},
    op_entry{"+", {500, op_type::yfx}},    op_entry{"-", {500, op_type::yfx}},
    op_entry{"/\\", {500, op_type::yfx}},  op_entry{"\\/", {500, op_type::yfx}},
    op_entry{"xor", {500, op_type::yfx}},  op_entry{"*", {400, op_type::yfx}},
    op_entry{"/", {400, op_type::yfx}},    op_entry{"//", {400, op_type::yfx}},
    op_entry{"rem", {400, op_type::yfx}},  op_entry{"mod", {400, op_type::yfx}},
    op_entry{"div", {400, op_type::yfx}},  op_entry{"<<", {400, op_type::yfx}},
    op_entry{">>", {400, op_type::yfx}},   op_entry{"**", {200, op_type::xfx}},
    op_entry{"^", {200, op_type::xfy}},
};

// Kept apart from the infix table because a name may be in both with different priorities: "-" is
// 500 between two operands and 200 before one.
constexpr std::array kPrefix = {
    op_entry{":-", {1200, op_type::fx}}, op_entry{"?-", {1200, op_type::fx}},
    op_entry{"\\+", {900, op_type::fy}}, op_entry{"-", {200, op_type::fy}},
    op_entry{"+", {200, op_type::fy}},   op_entry{"\\", {200, op_type::fy}},
};

template <std::size_t N>
std::optional<op_def> find_op(const std::array<op_entry, N>& table, std::string_view name) {
    for (const auto& e : table)
        if (e.name == name) return e.def;
    return std::nullopt;
}

// Says whether an atom must be quoted to read back as the same atom. Names of letters, digits and
// underscores starting with a small letter, and names made wholly of symbol chars, stand bare;
// those starting with a capital, a digit or an underscore reach the final return and are quoted.
bool needs_quotes(std::string_view a) {
    if (a.empty()) return true;
    if (a == "[]" || a == "!" || a == ";" || a == "{}") return false;
    const auto c0 = static_cast<unsigned char>(a[0]);
    // Bytes from 128 up count as letters, so UTF-8 names pass without being decoded.
    if (std::islower(c0) || c0 >= 128) {
        for (char c : a)
            if (!is_alnum_char(static_cast<unsigned char>(c))) return true;
        return false;
    }
    if (is_symbol_char(c0)) {
        if (a == "." || a.starts_with("/*")) return true;
        for (char c : a)
            if (!is_symbol_char(static_cast<unsigned char>(c))) return true;
        return false;
    }
    return true;
}

std::string quoted_atom(std::string_view a) {
    std::string out = "'";
    for (char ch : a) {
        // Without the unsigned conversion, a byte from 128 up could be negative where char is
        // signed, and would pass the c < 32 test below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\'':
                out += "\\'";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 32 || c == 127) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\x";
                    if (c >= 16) out += hex[c >> 4];
                    out += hex[c & 15];
                    out += '\\';
                } else {
                    out += ch;
                }
        }
    }
    return out + "'";
}

class writer {
public:
    writer(const term_store& terms, bool quoted) : t_(terms), quoted_(quoted) {}

    std::string run(word root, int max_priority) {
        // With a limit below 1200 the root itself counts as an operand, so a bare operator atom
        // such as - comes out as (-) at 999 but as - at 1200.
        todo_.push_back({item::k_term, root, max_priority, max_priority < 1200, {}});
        while (!todo_.empty()) {
            item it = std::move(todo_.back());
            todo_.pop_back();
            switch (it.what) {
                case item::k_text:
                    emit(it.text, false);
                    break;
                case item::k_prefix_op:
                    emit(it.text, true);
                    break;
                case item::k_term:
                    write_term(it.t, it.priority, it.operand);
                    break;
                case item::k_list_rest:
                    write_list_rest(it.t);
                    break;
            }
        }
        // This gives the buffer away, so a writer serves for one run.
        return std::move(out_);
    }

private:
    struct item {
        enum kind { k_term, k_text, k_prefix_op, k_list_rest } what;
        word t;
        // The highest operator priority the term may have here without parentheses.
        int priority;
        bool operand;  // an operand of an operator: an operator atom here is parenthesised
        std::string text;
    };

    std::string atom_text(atom_id a) const {
        const std::string& s = t_.atom_text(a);
        return quoted_ && needs_quotes(s) ? quoted_atom(s) : s;
    }
    // As an infix operator the comma must stay bare; atom_text would quote it, since it is neither
    // a letter nor a symbol char.
    std::string op_text(atom_id a) const { return a == kComma ? std::string(",") : atom_text(a); }

    void emit(std::string_view piece, bool is_prefix_op) {
        // An unquoted empty atom gives an empty piece. Returning here avoids reading piece[0] and
        // leaves after_prefix_op_ standing for the next real piece.
        if (piece.empty()) return;
        if (!out_.empty()) {
            const auto prev = static_cast<unsigned char>(out_.back());
            const auto next = static_cast<unsigned char>(piece[0]);
            // Subtracting the integer -1 from 1 gives "1- -1", as two symbol chars meet. The
            // prefix case keeps -(1) as "- 1", apart from the integer -1, and writes -((1+2)^3) as
            // "- (1+2)^3", since "-(" would read as the start of a canonical term.
            const bool glue = (is_symbol_char(prev) && is_symbol_char(next)) ||
                              (is_alnum_char(prev) && is_alnum_char(next)) ||
                              (after_prefix_op_ && (next == '(' || std::isdigit(next)));
            if (glue) out_ += ' ';
        }
        out_ += piece;
        after_prefix_op_ = is_prefix_op;
    }
    void push_text(std::string s) { todo_.push_back({item::k_text, 0, 0, false, std::move(s)}); }
    void push_term(word w, int priority, bool operand) {
        todo_.push_back({item::k_term, w, priority, operand, {}});
    }

    void write_term(word w, int max_priority, bool operand) {
        w = t_.deref(w);
        switch (t_.kind(w)) {
            case term_kind::variable:
                emit("_", false);
                return;
            case term_kind::integer:
                emit(std::to_string(t_.integer_value(w)), false);
                return;
            case term_kind::atom:
                write_atom(t_.atom_of(w), operand);
                return;
            case term_kind::compound:
                break;
        }
        const atom_id name = t_.atom_of(w);
        const std::uint32_t n = t_.arity(w);
        if (name == kDot && n == 2) {
            emit("[", false);
            // The rest of the list is pushed before the element so that it is popped after it.
            // Elements are limited to 999, below the comma's 1000, so a comma term as an element
            // is written [(a,b)].
            todo_.push_back({item::k_list_rest, t_.arg(w, 2), 0, false, {}});
            push_term(t_.arg(w, 1), 999, false);
        } else if (n == 1 && t_.atom_text(name) == "{}") {
            emit("{", false);
            push_text("}");
            // The braces already delimit the argument, so it gets the full 1200 and {a,b} needs no
            // inner parentheses.
            push_term(t_.arg(w, 1), 1200, false);
        } else if (!(n == 2 && write_infix(w, max_priority)) && !(n == 1 && write_prefix(w, max_priority))) {
            write_canonical(w);
        }
    }

    // An operator atom as an operand goes in parentheses, (-)/1, so that it reads back as an atom.
    void write_atom(atom_id a, bool operand) {
        if (operand && is_op(t_.atom_text(a))) {
            emit("(", false);
            emit(atom_text(a), false);
            emit(")", false);
        } else {
            emit(atom_text(a), false);
        }
    }

    // Left operand, operator, right operand, in parentheses when the operator's priority is
    // above the context's; false when the name is no infix operator.
    bool write_infix(word w, int max_priority) {
        const atom_id name = t_.atom_of(w);
        const auto op = infix_op(t_.atom_text(name));
        if (!op) return false;
        const int p = op->priority;
        // For "-" (yfx, 500) the left limit is 500 and the right 499, so (1-2)-3 is written 1-2-3
        // while 1-(2-3) keeps its parentheses.
        const int lp = op->type == op_type::yfx ? p : p - 1;
        const int rp = op->type == op_type::xfy ? p : p - 1;
        // This must come before the operand pushes: it puts ")" on the stack beneath them, so the
        // parenthesis closes after the right operand.
        parenthesise_if(p > max_priority);
        push_term(t_.arg(w, 2), rp, true);
        push_text(op_text(name));
        push_term(t_.arg(w, 1), lp, true);
        return true;
    }

    // The operator before its operand; false when the name is no prefix operator or the
    // operand would not read back as its argument (an operator atom, or a term of too high a
    // priority), which canonical form then writes.
    bool write_prefix(word w, int max_priority) {
        const atom_id name = t_.atom_of(w);
        const auto op = prefix_op(t_.atom_text(name));
        if (!op) return false;
        const int p = op->priority;
        const int ap = op->type == op_type::fy ? p : p - 1;
        const word a = t_.deref(t_.arg(w, 1));
        const bool op_atom_arg = t_.kind(a) == term_kind::atom && is_op(t_.atom_text(t_.atom_of(a)));
        // Taking -(a=b), the operand's 700 exceeds the limit of 200, so canonical form writes
        // -(a=b). The test has to precede parenthesise_if, which may already emit "(".
        if (op_atom_arg || term_priority(a) > ap) return false;
        parenthesise_if(p > max_priority);
        push_term(a, ap, true);
        // Marked as a prefix operator rather than plain text so that emit can separate it from a
        // digit or "(" that follows.
        todo_.push_back({item::k_prefix_op, 0, 0, false, atom_text(name)});
        return true;
    }

    // An operator term of a priority above its context's goes in parentheses.
    void parenthesise_if(bool above) {
        if (!above) return;
        emit("(", false);
        push_text(")");
    }

    // name(Arg1,...,ArgN).
    void write_canonical(word w) {
        const std::uint32_t n = t_.arity(w);
        // Name and parenthesis go out as one piece, so no blank can come between them; with a
        // blank the text would no longer read as a compound term.
        emit(atom_text(t_.atom_of(w)) + "(", false);
        push_text(")");
        // Arguments count from 1 and are pushed last first: f(a,b) stacks ")", b, "," and a, which
        // pop as a , b ). The unsigned i ends the loop at 0.
        for (std::uint32_t i = n; i >= 1; --i) {
            push_term(t_.arg(w, i), 999, false);
            if (i > 1) push_text(",");
        }
    }

    // Handles one list cell per call and queues the next, so the pending work does not grow with
    // the length of the list. A tail that is neither a list cell nor [] goes after a bar, as in
    // [a|_].
    void write_list_rest(word tail) {
        tail = t_.deref(tail);
        if (t_.kind(tail) == term_kind::compound && t_.atom_of(tail) == kDot && t_.arity(tail) == 2) {
            emit(",", false);
            todo_.push_back({item::k_list_rest, t_.arg(tail, 2), 0, false, {}});
            push_term(t_.arg(tail, 1), 999, false);
        } else if (t_.kind(tail) == term_kind::atom && t_.atom_of(tail) == kNil) {
            emit("]", false);
        } else {
            emit("|", false);
            push_text("]");
            push_term(tail, 999, false);
        }
    }

    // The priority a term is written at, before any parentheses of its own.
    int term_priority(word w) const {
        if (t_.kind(w) != term_kind::compound) return 0;
        const std::string& s = t_.atom_text(t_.atom_of(w));
        const std::uint32_t n = t_.arity(w);
        // List cells are bracketed by write_term before operators are considered, so they count as
        // 0 like any other closed term.
        if (t_.atom_of(w) == kDot && n == 2) return 0;
        if (n == 2)
            if (auto op = infix_op(s)) return op->priority;
        if (n == 1)
            if (auto op = prefix_op(s)) return op->priority;
        return 0;
    }

    const term_store& t_;
    bool quoted_;
    bool after_prefix_op_ = false;
    std::string out_;
    std::vector<item> todo_;
};

}  // namespace

std::optional<op_def> infix_op(std::string_view name) { return find_op(kInfix, name); }
std::optional<op_def> prefix_op(std::string_view name) { return find_op(kPrefix, name); }
bool is_op(std::string_view name) { return infix_op(name) || prefix_op(name); }

bool is_symbol_char(int c) {
    switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '\\':
        case '^':
        case '<':
        case '>':
        case '=':
        case '~':
        case ':':
        case '.':
        case '?':
        case '@':
        case '#':
        case '&':
        case '$':
            return true;
        default:
            return false;
    }
}

// The range test comes before std::isalnum, whose behaviour is undefined for negative values other
// than EOF. Callers pass bytes as unsigned char, so that those from 128 up count as letters.
bool is_alnum_char(int c) { return c == '_' || (c >= 0 && c < 128 && std::isalnum(c)) || c >= 128; }

// A max_priority of 999 suits an argument position, where a:-b comes out as (a:-b); 1200 leaves it
// bare.
std::string format_term(const term_store& terms, word t, bool quoted, int max_priority) {
    return writer(terms, quoted).run(t, max_priority);
}

}  // namespace bdds::embedded
