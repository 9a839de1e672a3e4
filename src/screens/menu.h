// The main menu: the topics of the issue in a raised box over the background picture.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMenuEntryHeight = 14;

struct MenuState {
    int topicCount = 0;
    int menuTextWidth = 0;
    int menuHeight = 0;
};

extern MenuState g_menu;
// No topics measured yet.
void ResetMenuState();

// Measures the topics; called once while loading, with the screen buffer as text target.
void PrepareMenu(uint32_t* target);
void DrawMenuBackground(uint32_t* target);
void DrawMenu(uint32_t* target, int selected);
// The topics in words (UTF-8), one a line after "Topics:", the selected one marked.
std::string MenuWords(int selected);
// The entry under the point, or -1; a point on the line between two entries hits the upper.
int MenuHitTest(int x, int y);
// Configuration-table index of the n-th topic line.
int TopicLine(int n);
void RunMenu();

// The menu box with the current settings: x1, y1, x2, y2.
struct MenuBox {
    int x1, y1, x2, y2;
};
MenuBox MenuBoxRect();
// 1 when the box with its bevel lies on a screen of this size: DrawMenu brightens the
// bevel's top and left edges and the selection, which must not leave the screen (else the
// "bad coords in bright area" fatal error). Needs PrepareMenu first.
int MenuFitsScreen(int width, int height);
