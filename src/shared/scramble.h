#pragma once
// The score scrambler's constants: a score x is stored as x * multiplier -
// subtrahend. The start-up's gf_jiami and the grading engine's uf_jiami both use
// this one pair, so a scrambled 0 from either equals gd_zero.
namespace scramble {
inline constexpr double multiplier = 7.0;
inline constexpr double subtrahend = 1379.0;

inline constexpr double apply(double x) { return x * multiplier - subtrahend; }
inline constexpr double undo(double y) { return (y + subtrahend) / multiplier; }
} // namespace scramble
