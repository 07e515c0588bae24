// The answer writers: one per output style (the bracketed style of APX and
// TGF input, the ICCMA 2023 style of i23 input), and the statistics lines.
#pragma once

#include <string>

#include "core/answer.h"

// The search's counts as the lines stored scripts read on standard output:
// "Number of backtracks: N", "Number of Extensions: N".
std::string count_lines(const Statistics& stats);
// "stat NAME VALUE" per statistic, for standard error with -d.
std::string stat_lines(const Statistics& stats);
