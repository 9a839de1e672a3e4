// Checks of vorktool check that look at the files as a maker leaves them: loose
// copies that hide packed entries, a stale vork.cfg in the unpacked source folder, and
// where the clock's digits land.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Each finding: where (a file), what.
using CheckFindings = std::vector<std::pair<std::string, std::string>>;

// Every loose file (beside vork.cfg or in data/) that the reader opens instead of a
// packed entry of the data file at dataFile, when their bytes differ.
CheckFindings LooseFilesHidingEntries(const std::string& dataFile);

// A vork.cfg in a sub-folder of the issue (the folder its files were unpacked to and are
// packed from) that differs from readerCfg, the vork.cfg the reader reads (loose or packed).
CheckFindings SourceConfigsThatDiffer(const std::vector<unsigned char>& readerCfg);

// The four digits (digitWidth x digitHeight each) at (x, y) must lie inside the bottom
// strip, where the reader restores their background (0..640 x 400..480).
CheckFindings ClockPlacement(int x, int y, int digitWidth, int digitHeight);

// The offset in an AUA source of the first alignment tag (<left>, <right>, <center>, <aj>)
// on page (from 0) that follows text of its own line; -1 when there is none.
int AlignmentTagInsideLine(const std::vector<unsigned char>& source, int page);
