#pragma once
// Conditions of breakpoints and watchpoints, in a small expression language:
//   registers A X Y SP P PC, flags N V B D I Z C (0 or 1), [ADDR] the byte at ADDR (read without side
//   effects: RAM with its mirrors, cartridge space; the ports read 0), numbers in decimal or with $ in
//   hexadecimal, names of the program's symbols (their address), and
//   ! (not), + -, == != < <= > >=, &&, || (lowest), with parentheses.
// Compiled once into a flat program, evaluated on the machine's state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace lumbra {

class Symbols;

class Expression {
public:
    // Nothing, with a reason ("unknown name foo at 5"), when text is no expression.
    static std::optional<Expression> Parse(std::string_view text, const Symbols* symbols, std::string& error);
    int64_t Evaluate(const Machine& m) const;
    bool Holds(const Machine& m) const { return Evaluate(m) != 0; }
    const std::string& text() const { return text_; }

    enum class Op : uint8_t { Number, Reg, Peek, Not, Neg, Add, Sub, Eq, Ne, Lt, Le, Gt, Ge, And, Or };
    struct Node {
        Op op;
        int64_t value;  // Number: the value; Reg: which register or flag
    };

private:
    std::vector<Node> code_;  // postfix order
    std::string text_;
};

// The byte an expression's [ADDR] reads: no side effect on the machine.
int PeekByte(const Machine& m, int64_t address);

}  // namespace lumbra
