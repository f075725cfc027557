#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Study.h"

namespace gloamrest::app {

// What the command line's study and the library's study both hold to: the
// bounds of a grid, its lists in the order outputs give them, and how the
// tables of slices join into one study.

// The most seeds one study runs per cell, and threads per core: bounds that
// keep a mistyped option from taking the machine.
inline constexpr std::uint64_t kMaxSeeds = 1'000'000;
inline constexpr unsigned kJobsPerCore = 4;

// Threads the machine has (at least 1).
unsigned Cores();

// Checks the grid's skills and seconds and the jobs against the machine,
// sorts its levels, modes and skills into listing order (refusing one named
// twice) and sets its variants from "NAME=SCENEDIR" texts. Throws
// CommandError (exit 2) with the option's sentence.
void CheckGrid(StudyGrid& grid, const std::vector<std::string>& variants, unsigned jobs);

// One study's figures from the rows of its slices, which it sorts into
// listing order: every match once, its lives all there, and the minutes of
// each cell exactly once. Throws CommandError (exit 2) saying what is amiss.
StudyTally JoinTables(std::vector<StudyRow>& rows, std::vector<LifeRow>& lives,
                      const std::vector<std::pair<CellKey, std::pair<std::size_t, MinuteCounts>>>& minutes);

// A match as the sentences name it.
std::string Describe(const CellKey& c, std::uint32_t seed);

}  // namespace gloamrest::app
