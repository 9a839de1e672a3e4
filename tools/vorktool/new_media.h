// The media of the starter issue that vorktool new writes, all made here: the reader's
// fixed pictures at their sizes, the splash and title pictures, the clock digits, the
// hidden mode's sprites, the three sound effects, a short tracker module and the outro
// scene with its description.
#pragma once

#include <string>
#include <utility>
#include <vector>

using NewFile = std::pair<std::string, std::vector<unsigned char>>;  // name in the issue, bytes

// title is in Windows-1252 bytes, as the issue's texts are. Text on the pictures is drawn
// with the reader's own text engine where its fonts are found, else the pictures go without.
std::vector<NewFile> NewIssuePictures(const std::string& title);
std::vector<NewFile> NewIssueSounds();
// A four-channel ProTracker module of a few patterns that loops.
std::vector<unsigned char> NewIssueModule(const std::string& title);
// outro.3ds (a picture frame that shows the last menu screen and a turning cube, a camera
// moving in), outro.3vs that describes it, and the cube's texture.
std::vector<NewFile> NewIssueScene();
