#include "debug/expression.h"

#include <cctype>

#include "core/cpu6502.h"
#include "core/parse_number.h"
#include "debug/symbols.h"

namespace lumbra {

namespace {

enum Reg : int64_t { RA, RX, RY, RSP, RP, RPC, FN, FV, FB, FD, FI, FZ, FC };

struct RegName {
    const char* name;
    Reg reg;
};
constexpr RegName kRegs[] = {{"A", RA}, {"X", RX},  {"Y", RY},  {"SP", RSP}, {"P", RP},  {"PC", RPC}, {"N", FN},
                             {"V", FV}, {"B", FB}, {"D", FD}, {"I", FI},   {"Z", FZ}, {"C", FC}};

// A recursive-descent parser over the text; each level emits its operands before its operator.
class Parser {
public:
    Parser(std::string_view text, const Symbols* symbols, std::vector<Expression::Node>& out)
        : t_(text), symbols_(symbols), out_(out) {}

    bool Run(std::string& error) {
        const bool ok = Or() && (Skip(), pos_ == t_.size() || Fail("unexpected \"" + std::string(1, t_[pos_]) + "\""));
        if (!ok) error = error_;
        return ok;
    }

private:
    void Skip() {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    }
    bool Eat(std::string_view s) {
        Skip();
        if (t_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at " + std::to_string(pos_ + 1);
        return false;
    }
    void Emit(Expression::Op op, int64_t v = 0) { out_.push_back({op, v}); }
    // Each level guards its depth, so a hostile text of nested brackets cannot exhaust the stack.
    bool Deeper() { return ++depth_ <= 200 || Fail("too deeply nested"); }

    bool Or() {
        if (!And()) return false;
        while (Eat("||")) {
            if (!And()) return false;
            Emit(Expression::Op::Or);
        }
        return true;
    }
    bool And() {
        if (!Compare()) return false;
        while (Eat("&&")) {
            if (!Compare()) return false;
            Emit(Expression::Op::And);
        }
        return true;
    }
    bool Compare() {
        if (!Sum()) return false;
        using O = Expression::Op;
        static constexpr std::pair<std::string_view, O> kOps[] = {{"==", O::Eq}, {"!=", O::Ne}, {"<=", O::Le},
                                                                  {">=", O::Ge}, {"<", O::Lt},  {">", O::Gt}};
        for (;;) {
            bool found = false;
            for (const auto& [s, op] : kOps) {
                if (Eat(s)) {
                    if (!Sum()) return false;
                    Emit(op);
                    found = true;
                    break;
                }
            }
            if (!found) return true;
        }
    }
    bool Sum() {
        if (!Unary()) return false;
        for (;;) {
            if (Eat("+")) {
                if (!Unary()) return false;
                Emit(Expression::Op::Add);
            } else if (Skip(), pos_ < t_.size() && t_[pos_] == '-') {
                ++pos_;
                if (!Unary()) return false;
                Emit(Expression::Op::Sub);
            } else {
                return true;
            }
        }
    }
    bool Unary() {
        if (!Deeper()) return false;
        bool ok;
        Skip();
        if (pos_ < t_.size() && t_[pos_] == '!' && t_.substr(pos_, 2) != "!=") {
            ++pos_;
            ok = Unary();
            Emit(Expression::Op::Not);
        } else if (Eat("-")) {
            ok = Unary();
            Emit(Expression::Op::Neg);
        } else {
            ok = Primary();
        }
        --depth_;
        return ok;
    }
    bool Primary() {
        Skip();
        if (pos_ >= t_.size()) return Fail("expression ends early");
        const char c = t_[pos_];
        if (c == '(') {
            ++pos_;
            return Or() && (Eat(")") || Fail("missing )"));
        }
        if (c == '[') {
            ++pos_;
            if (!Or()) return false;
            if (!Eat("]")) return Fail("missing ]");
            Emit(Expression::Op::Peek);
            return true;
        }
        const size_t start = pos_;
        if (c == '$') {
            ++pos_;
            while (pos_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[pos_]))) ++pos_;
            const auto n = ParseNumber<int64_t>(t_.substr(start + 1, pos_ - start - 1), {.base = 16, .min = 0, .max = 0xFFFFFFFF});
            if (!n.ok()) return Fail("bad hexadecimal number");
            Emit(Expression::Op::Number, n.value);
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (pos_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[pos_]))) ++pos_;
            const auto n = ParseNumber<int64_t>(t_.substr(start, pos_ - start), {.min = 0, .max = 0xFFFFFFFF});
            if (!n.ok()) return Fail("bad number");
            Emit(Expression::Op::Number, n.value);
            return true;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.') {
            while (pos_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[pos_])) || t_[pos_] == '_' ||
                                        t_[pos_] == '@' || t_[pos_] == '.' ||
                                        (t_[pos_] == ':' && t_.substr(pos_, 2) == "::" && (pos_ += 1)))) {
                ++pos_;
            }
            const std::string_view word = t_.substr(start, pos_ - start);
            for (const RegName& r : kRegs) {
                if (word == r.name) {
                    Emit(Expression::Op::Reg, r.reg);
                    return true;
                }
            }
            if (symbols_) {
                if (auto v = symbols_->Find(word)) {
                    Emit(Expression::Op::Number, *v);
                    return true;
                }
            }
            pos_ = start;
            return Fail("unknown name " + std::string(word));
        }
        return Fail("unexpected \"" + std::string(1, c) + "\"");
    }

    std::string_view t_;
    const Symbols* symbols_;
    std::vector<Expression::Node>& out_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::string error_;
};

int64_t RegValue(const Machine& m, int64_t reg) {
    switch (reg) {
        case RA: return m.RegA & 0xFF;
        case RX: return m.RegX & 0xFF;
        case RY: return m.RegY & 0xFF;
        case RSP: return m.RegSP & 0xFF;
        case RP: return StatusByte(m);
        case RPC: return m.RegPC;
        case FN: return m.FlagN;
        case FV: return m.FlagV;
        case FB: return m.FlagB;
        case FD: return m.FlagD;
        case FI: return m.FlagI;
        case FZ: return m.FlagZ;
        case FC: return m.FlagC;
        default: return 0;
    }
}

}  // namespace

int PeekByte(const Machine& m, int64_t address) {
    if (address < 0 || address > 0xFFFF) return 0;
    if (address < 0x2000) return m.CpuMem[static_cast<size_t>(address & 0x07FF)] & 0xFF;
    if (address < 0x5000) return 0;  // ports and the pad: reading them would change them
    return m.CpuMem[static_cast<size_t>(address)] & 0xFF;
}

std::optional<Expression> Expression::Parse(std::string_view text, const Symbols* symbols, std::string& error) {
    Expression e;
    e.text_ = std::string(text);
    Parser p(text, symbols, e.code_);
    if (!p.Run(error)) return std::nullopt;
    return e;
}

int64_t Expression::Evaluate(const Machine& m) const {
    // The parser emitted a well-formed postfix program, so the stack never runs dry; its depth is at most
    // the number of nodes.
    int64_t stack[64];
    std::vector<int64_t> big;
    int64_t* s = stack;
    if (code_.size() > 64) {
        big.resize(code_.size());
        s = big.data();
    }
    size_t n = 0;
    for (const Node& node : code_) {
        const auto two = [&](auto f) {
            const int64_t b = s[--n];
            const int64_t a = s[n - 1];
            s[n - 1] = f(a, b);
        };
        switch (node.op) {
            case Op::Number: s[n++] = node.value; break;
            case Op::Reg: s[n++] = RegValue(m, node.value); break;
            case Op::Peek: s[n - 1] = PeekByte(m, s[n - 1]); break;
            case Op::Not: s[n - 1] = !s[n - 1]; break;
            case Op::Neg: s[n - 1] = -s[n - 1] & 0xFFFFFFFF; break;
            case Op::Add: two([](int64_t a, int64_t b) { return (a + b) & 0xFFFFFFFF; }); break;
            case Op::Sub: two([](int64_t a, int64_t b) { return (a - b) & 0xFFFFFFFF; }); break;
            case Op::Eq: two([](int64_t a, int64_t b) { return int64_t{a == b}; }); break;
            case Op::Ne: two([](int64_t a, int64_t b) { return int64_t{a != b}; }); break;
            case Op::Lt: two([](int64_t a, int64_t b) { return int64_t{a < b}; }); break;
            case Op::Le: two([](int64_t a, int64_t b) { return int64_t{a <= b}; }); break;
            case Op::Gt: two([](int64_t a, int64_t b) { return int64_t{a > b}; }); break;
            case Op::Ge: two([](int64_t a, int64_t b) { return int64_t{a >= b}; }); break;
            case Op::And: two([](int64_t a, int64_t b) { return int64_t{a != 0 && b != 0}; }); break;
            case Op::Or: two([](int64_t a, int64_t b) { return int64_t{a != 0 || b != 0}; }); break;
        }
    }
    return n == 1 ? s[0] : 0;
}

}  // namespace lumbra
