/*
 * Lays out one page of an article into a pixel buffer and records where its links can be clicked.
 * RenderAUA draws the positioned pictures first and registers a box around each, then measures the
 * blocks and collects them into a line until the next one no longer fits. LayoutRun cuts a
 * finished line into segments at obstacles and tab stops, RenderLine spreads each segment by its
 * alignment, and RenderBlock draws the words and pictures. The text engine's current style is
 * shared state throughout: measuring, drawing and the step to the next line all depend on which
 * style was applied last. Errors travel through the engine's error count, which is compared with
 * its value at the start of the render.
 */
#include "text/layout.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/image.h"
#include "display/pixels.h"
#include "text/boxes.h"
#include "text/font.h"

namespace {

// Link spaces count as entries too. The check runs after a block is added, so the 99th entry on
// one line ends the render with an error.
enum { kMaxLineEntries = 98 };

// A setting that outlives a render, unlike the two result flags below, which RenderAUA clears on
// entry.
int g_overflowNotice = 0;
int g_lastOverflowed = 0;
int g_lastOverlapped = 0;

// What one run of a line covered, to see a later run of the same line draw over it.
struct Span {
    int run, y, x1, x2;
};

// Folds ASCII letters only. The casts to unsigned char keep bytes above 127 from turning negative.
bool EndsWithNoCase(const char* text, const char* suffix) {
    size_t n = std::strlen(text), m = std::strlen(suffix);
    if (m > n) return false;
    for (size_t i = 0; i < m; i++) {
        int a = static_cast<unsigned char>(text[n - m + i]), b = static_cast<unsigned char>(suffix[i]);
        if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
        if (a != b) return false;
    }
    return true;
}

// The decoder follows the extension after the last dot: "bmp" or else JPEG.
bool LoadAuaPicture(const char* file, ImageData* picture, ImageError* why) {
    const char* dot = std::strrchr(file, '.');
    // The length test makes the match exact: "a.xbmp" ends in "bmp" but goes to the JPEG decoder,
    // as does a name without a dot.
    bool bmp = dot && EndsWithNoCase(dot + 1, "bmp") && std::strlen(dot + 1) == 3;
    ImagePtr loaded = bmp ? LoadBMP(file, why) : LoadJPEG(file, 0, why);
    // The drawing loops index width * height pixels without further checks, so a picture with
    // fewer is refused here. The product is formed in size_t so that large dimensions do not
    // overflow int.
    if (!loaded || loaded->width <= 0 || loaded->height <= 0 ||
        loaded->pixels.size() < static_cast<size_t>(loaded->width) * static_cast<size_t>(loaded->height))
        return false;
    *picture = std::move(*loaded);
    return true;
}

// Filled for text blocks only; the entries of format and link space blocks stay zero. The width
// leaves out the space that follows the block.
struct Metrics {
    int width = 0;   // block width
    int height = 0;  // block height
    int space = 0;   // space width in the block's last style
};

// Working state of a single RenderAUA call. It owns neither the pixels nor the page, so both must
// outlive it.
struct Layout {
    uint32_t* target = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    AuaPage* page = nullptr;
    const char* articleName = nullptr;
    PageBounds b;
    int errorsAtStart = 0;
    std::vector<Metrics> metrics;  // parallel to the page's blocks
    std::vector<Span> spans;       // of the line at spans.back().y
    // LayoutRun raises this before drawing, so segments of one run share a number and are not
    // tested against each other.
    int run = 0;

    // An alignment tag inside a line starts a run at the same height as the one before.
    void NoteSpan(int y, int x1, int x2) {
        // Only the line being drawn is remembered; a span at another height starts the list
        // afresh.
        if (!spans.empty() && spans.back().y != y) spans.clear();
        // Spans are half open: 10 to 50 and 50 to 80 merely touch, while 10 to 50 and 40 to 80 set
        // the flag, which then stays set for the rest of the render.
        for (const Span& other : spans)
            if (other.run != run && x1 < other.x2 && other.x1 < x2) g_lastOverlapped = 1;
        spans.push_back(Span{run, y, x1, x2});
    }

    // Write and ApplyTextStyle hand back no usable result here, so a changed count is how their
    // errors are noticed.
    bool Failed() const { return TextErrorCount() != errorsAtStart; }

    // Returns false in every case, so a caller can report and fail in one statement.
    bool ReportImageMissing(const AuaAtom& atom, const ImageError& why) {
        char message[1024];
        if (why.kind == IMAGE_REFUSED)
            std::snprintf(message, sizeof message, "Image: file '%s' %s!", atom.file, why.text.c_str());
        else
            std::snprintf(message, sizeof message, "Image: file '%s' not found!", atom.file);
        // The maker needs to know which article asks for it.
        if (articleName && articleName[0]) {
            // snprintf truncates but still terminates, so used is at most 1023 and at least one
            // byte remains for the suffix.
            const size_t used = std::strlen(message);
            std::snprintf(message + used, sizeof message - used, " (article '%s')", articleName);
        }
        AuaException(message);
        return false;
    }

    // Decodes the whole picture just for its size and drops the pixels; DrawAuaImage decodes it
    // again. The size must be in the atom before MeasureBlocks and RenderBlock read it.
    bool MeasureAuaImage(AuaAtom& atom) {
        ImageData picture;
        ImageError why;
        if (!LoadAuaPicture(atom.file, &picture, &why)) return ReportImageMissing(atom, why);
        atom.width = picture.width;
        atom.height = picture.height;
        return true;
    }

    bool DrawAuaImage(AuaAtom& atom, int x, int y) {
        ImageData picture;
        ImageError why;
        if (!LoadAuaPicture(atom.file, &picture, &why)) return ReportImageMissing(atom, why);
        const uint32_t* src = picture.pixels.data();
        int w = picture.width, h = picture.height;
        if (!atom.transparent) {
            BlitCopy(target, targetWidth, targetHeight, x, y, src, w, h);
            return true;
        }
        // Clip to the target, in 64 bits so that x + w cannot overflow. With x = -3 and w = 10,
        // target columns 0 to 6 receive source columns 3 to 9.
        int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
        long long x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + h;
        if (x1 > targetWidth) x1 = targetWidth;
        if (y1 > targetHeight) y1 = targetHeight;
        for (long long py = y0; py < y1; py++) {
            const uint32_t* row = src + (py - y) * w;
            uint32_t* dst = target + py * targetWidth;
            for (long long px = x0; px < x1; px++) {
                uint32_t p = row[px - x];
                // The key colour is compared as a full 32-bit value, so a pixel with anything in
                // its top byte is drawn. Other pixels are copied without blending.
                if (p != 0xFF00FF) dst[px] = p;
            }
        }
        return true;
    }

    const Metrics& M(int index) const { return metrics[static_cast<size_t>(index)]; }
    AuaBlock& B(int index) const { return *page->blocks[static_cast<size_t>(index)]; }

    // Called for its side effect: it leaves the style of the block's last word current, so that
    // TextWidth(" ") and CurrentTextStyle() refer to it. A block without words gets the default
    // style.
    void ApplyLastStyle(const AuaBlock& block) {
        for (auto it = block.atoms.rbegin(); it != block.atoms.rend(); ++it) {
            if ((*it)->type == AUA_WORD) {
                ApplyTextStyle((*it)->style);
                return;
            }
        }
        ApplyTextStyle(TextStyle{});
    }

    // Widths add up and the tallest atom sets the height. A 40 pixel word of size 10 beside a 32
    // by 20 picture gives width 40 + 42 = 82 and height max(15, 30) = 30.
    void MeasureBlocks() {
        metrics.assign(page->blocks.size(), Metrics{});
        for (size_t i = 0; i < page->blocks.size() && !Failed(); i++) {
            AuaBlock& block = *page->blocks[i];
            if (block.type != AUA_TEXT) continue;
            Metrics& m = metrics[i];
            for (auto& atom : block.atoms) {
                int w = 0, h = 0;
                if (atom->type == AUA_WORD) {
                    ApplyTextStyle(atom->style);
                    w = TextWidth(atom->text);
                    h = atom->style.size + 5;
                } else if (atom->type == AUA_IMAGE) {
                    w = atom->width + 10;
                    h = atom->height + 10;
                }
                m.width += w;
                if (h > m.height) m.height = h;
            }
            ApplyLastStyle(block);
            m.space = TextWidth(" ");
        }
    }

    int LineHeight(const std::vector<int>& line) const {
        int h = 0;
        for (int i : line) {
            if (B(i).type == AUA_TEXT && M(i).height > h) h = M(i).height;
        }
        return h;
    }

    // The space after the block has to be free as well, not just the block itself.
    bool Free(int x, int y, const Metrics& m) const {
        return RectFree(x, y, x + m.width + m.space, y + m.height) != 0;
    }

    // A dry run of the walk in LayoutRun, with the same tab stops and the same sliding past
    // obstacles. The two must stay in step, or LayoutRun reports that a fitted line doesn't fit.
    // It also leaves the style of the last block tried current, which RenderAUA uses for its line
    // step.
    bool LineFits(const std::vector<int>& line, int x, int y) {
        for (int i : line) {
            AuaBlock& block = B(i);
            if (block.type != AUA_TEXT) continue;
            const Metrics& m = M(i);
            if (block.tabs[0]) x = NextTab(x, block.tabs);
            ApplyLastStyle(block);
            while (!Free(x, y, m)) {
                x++;
                // The trailing space is not counted: with a right bound of 300 and a width of 50,
                // x = 250 is still tried and 251 gives up.
                if (x + m.width > b.right) return false;
            }
            x += m.width + m.space;
        }
        return true;
    }

    // Draws the atoms side by side on a common baseline and returns the x after the last one,
    // without a trailing space. The link boxes are the line's rectangle moved down by 3 pixels.
    int RenderBlock(AuaBlock& block, int x, int baseline, int h) {
        for (auto& atom : block.atoms) {
            if (atom->type == AUA_WORD) {
                ApplyTextStyle(atom->style);
                Write(atom->text, x, baseline);
                int w = TextWidth(atom->text);
                if (atom->link) SetBox(*atom->link, x, baseline - h + 3, x + w, baseline + 3);
                x += w;
            } else if (atom->type == AUA_IMAGE) {
                // The measured picture is 10 pixels wider than the real one, which leaves 5 on
                // each side. Its bottom edge rests on the baseline. The result can be ignored
                // because a failure raises the error count.
                DrawAuaImage(*atom, x + 5, baseline - atom->height);
                if (atom->link) SetBox(*atom->link, x, baseline - h + 3, x + atom->width + 10, baseline + 3);
                x += atom->width + 10;
            } else {
                AuaException("Unknown atom type in RenderBlock");
                return x;
            }
        }
        return x;
    }

    // Draws entries from to to, both included, between x1 and x2. Blocks 30 and 50 wide with
    // spaces of 4 give sum 84 and total 80; in the range 100 to 300, left alignment covers 100 to
    // 184, right 216 to 300, centred 158 to 242, and justified the full range.
    bool RenderLine(int alignment, const std::vector<int>& line, size_t from, size_t to, int x1, int x2,
                    int y, int h) {
        int sum = 0, n = 0, total = 0;
        for (size_t k = from; k <= to; k++) {
            int i = line[k];
            if (B(i).type != AUA_TEXT) continue;
            ApplyLastStyle(B(i));
            sum += M(i).width + M(i).space;
            total += M(i).width;
            n++;
        }
        // Takes off the space after the last text block, whose style the loop has just left
        // current.
        sum -= TextWidth(" ");
        switch (alignment) {
            case 0:
                x2 = x1 + sum;
                break;
            case 1:
                x1 = x2 - sum;
                break;
            case 2:
                x1 = (x1 + x2) / 2 - sum / 2;
                x2 = x1 + sum;
                break;
            case 3:
                break;
            default:
                AuaException("bad alignment in RenderLine");
                x2 = x1;
                break;
        }
        if (n > 0) NoteSpan(y, x1, x2);
        int x = x1, gap = 0, gapsLeft = n - 1, done = 0;
        for (size_t k = from; k <= to; k++) {
            AuaBlock& block = B(line[k]);
            if (block.type == AUA_TEXT) {
                const TextStyle& current = CurrentTextStyle();
                // The gap is underlined only when the text on both sides of it is. The colour is
                // read before RenderBlock changes the current style, so the line takes the colour
                // of the preceding word. Before the first block the gap is 0.
                if (current.underline && !block.atoms.empty() && block.atoms[0]->type == AUA_WORD &&
                    block.atoms[0]->style.underline) {
                    uint32_t colour = (static_cast<uint32_t>(current.red & 0xFF) << 16) |
                                      (static_cast<uint32_t>(current.green & 0xFF) << 8) |
                                      static_cast<uint32_t>(current.blue & 0xFF);
                    DrawUnderline(target, targetWidth, targetHeight, x - gap, y + h, gap, colour);
                }
                x = RenderBlock(block, x, y + h, h);
                done += M(line[k]).width;
                if (gapsLeft > 0) {
                    // Recomputed for each gap so that the division's remainder is used up: 10
                    // spare pixels over three gaps become 3, 3 and 4, and the last block ends at
                    // x2.
                    gap = (x2 - x - (total - done)) / gapsLeft;
                    x += gap;
                    gapsLeft--;
                } else {
                    gap = 0;  // nothing follows on this segment: a trailing link space gets no box
                }
            } else if (block.type == AUA_LINKSPACE) {
                // x has already moved past the gap after the preceding block, so the box reaches
                // back over it. This needs the link space to follow its text block in the line.
                if (block.link && gap > 0) SetBox(*block.link, x - gap, y + 3, x, y + h + 3);
            } else {
                AuaException("FATAL ERROR: unknown element type");
                return false;
            }
            if (Failed()) return false;
        }
        return !Failed();
    }

    // Places a line that LineFits accepted. hardBreak tells that a format tag ended the line, in
    // which case justified text is not stretched in its last segment.
    bool LayoutRun(const std::vector<int>& line, int y, int alignment, bool hardBreak) {
        ++run;
        int h = LineHeight(line);
        int working = alignment;
        // -1 means that no segment is open; otherwise it is the index in line of the segment's
        // first text block.
        long long segStart = -1;
        int segX = 0;
        int x = b.left;
        for (size_t k = 0; k < line.size(); k++) {
            AuaBlock& block = B(line[k]);
            if (block.type != AUA_TEXT) continue;
            const Metrics& m = M(line[k]);
            if (block.tabs[0]) {
                // Set before the pending segment is drawn, so the text in front of the tab is
                // aligned left too, and keeps its place whatever the line's alignment.
                working = 0;
                x = NextTab(x, block.tabs);
                if (segStart >= 0) {
                    if (!RenderLine(working, line, static_cast<size_t>(segStart), k - 1, segX, x, y, h))
                        return false;
                    segStart = static_cast<long long>(k);
                }
            }
            ApplyLastStyle(block);
            if (segStart < 0) segStart = static_cast<long long>(k);
            if (!Free(x, y, m)) {
                if (segStart < static_cast<long long>(k)) {
                    // An obstacle ends the segment. The free room up to it is the right limit
                    // against which the segment is aligned; the block itself then slides past the
                    // obstacle and opens a new segment.
                    int end = FreeRight(x, y, h);
                    if (!RenderLine(working, line, static_cast<size_t>(segStart), k - 1, segX, end, y, h))
                        return false;
                    segStart = static_cast<long long>(k);
                }
                while (!Free(x, y, m)) {
                    x++;
                    if (x + m.width > b.right) {
                        AuaException("Previously fitted line doesn't fit!");
                        return false;
                    }
                }
            }
            // Recorded only after tabs and sliding have settled the block's final x.
            if (segStart == static_cast<long long>(k)) segX = x;
            x += m.width + m.space;
        }
        if (segStart >= 0) {
            int end = FreeRight(x, y, h);
            // For justified text this also replaces the left alignment that a tab may have set.
            if (alignment == 3) working = hardBreak ? 0 : 3;
            if (!RenderLine(working, line, static_cast<size_t>(segStart), line.size() - 1, segX, end, y, h))
                return false;
        }
        return !Failed();
    }

    static void SetBox(AuaLink& link, int x1, int y1, int x2, int y2) {
        link.x1 = x1;
        link.y1 = y1;
        link.x2 = x2;
        link.y2 = y2;
    }
};

// Overflow counts as a result, not an error, so RenderAUA can still return nonzero. The large red
// style is applied even when the notice is off, and stays current afterwards.
void Overflowed() {
    g_lastOverflowed = 1;
    TextStyle notice;
    notice.size = 40;
    notice.red = 255;
    notice.green = 0;
    notice.blue = 0;
    ApplyTextStyle(notice);
    if (g_overflowNotice) Write("PAGE OVERFLOWED", 50, 400);
}

}  // namespace

// Moves x to the next multiple of each stop, counted from the left bound; a zero ends the list,
// and each stop starts from the previous one's result. With left 20 and a stop of 50, x = 95
// becomes 120 and 120 stays, but x = 20 itself moves on to 70.
int NextTab(int x, const int* tabs) {
    int left = GetPageBounds().left;
    for (int k = 0; k <= kAuaMaxTabs && tabs[k] != 0; k++) {
        long long t = tabs[k];
        if (t < 0) continue;  // a backwards stop has no grid to snap to
        long long c = static_cast<long long>(x) - left;
        if (x == left || c % t != 0) c = t * (c / t + 1);
        long long nx = left + c;
        // Clamped to half the int range, which leaves room for the widths that callers add.
        x = nx > INT_MAX / 2 ? INT_MAX / 2 : (nx < INT_MIN / 2 ? INT_MIN / 2 : static_cast<int>(nx));
    }
    return x;
}

// Returns the first x whose one pixel column is blocked, which is x itself if it already is. The
// loop relies on RectFree returning 0 somewhere to the right.
int FreeRight(int x, int y, int h) {
    while (RectFree(x, y, x + 1, y + h)) x++;
    return x;
}

// Returns 0 for an error or when there is nothing to draw. The page number is clamped: with 3
// pages, 7 shows the last and -1 the first. pageCount must not exceed the size of pages.
int RenderAUA(uint32_t* pixels, int width, int height, AuaArticle* article, int pageNumber) {
    g_lastOverflowed = 0;
    g_lastOverlapped = 0;
    ResetText(pixels, width, height);
    if (!article || article->pageCount <= 0 || article->pages.empty() || !pixels) return 0;
    if (pageNumber >= article->pageCount) pageNumber = article->pageCount - 1;
    if (pageNumber < 0) pageNumber = 0;

    Layout lay;
    lay.target = pixels;
    lay.targetWidth = width;
    lay.targetHeight = height;
    lay.page = &article->pages[static_cast<size_t>(pageNumber)];
    lay.articleName = article->name;
    lay.errorsAtStart = TextErrorCount();
    SetPageBounds(article->left, article->top, article->right, article->bottom);
    // Read back so that the walk uses the same bounds as NextTab, which asks for them itself.
    lay.b = GetPageBounds();
    int alignment = lay.page->startAlignment;
    int y = lay.b.top;
    ClearBoxes();

    AuaPage& page = *lay.page;
    for (auto& block : page.blocks) {
        if (block->type != AUA_TEXT) continue;
        for (auto& atom : block->atoms) {
            if (atom->type == AUA_IMAGE && !lay.MeasureAuaImage(*atom)) return 0;
        }
    }
    for (auto& image : page.positioned) {
        if (!lay.MeasureAuaImage(*image)) return 0;
        int x0 = lay.b.left + image->x, y0 = lay.b.top + image->y;
        // The box leaves a margin of 5 pixels and must exist before any text is fitted. With left
        // 20, image x 100 and width 64, the picture starts at 120 and the box spans 115 to 189.
        AddBox(x0 - 5, y0 - 5, x0 + image->width + 5, y0 + image->height + 5);
        if (!lay.DrawAuaImage(*image, x0, y0)) return 0;
        // Its picture is the clickable part of a positioned image inside a link.
        if (image->link) Layout::SetBox(*image->link, x0, y0, x0 + image->width, y0 + image->height);
        if (lay.Failed()) return 0;
    }
    lay.MeasureBlocks();
    if (lay.Failed()) return 0;
    // Measuring applied every block's style; the walk starts from the default one, so a
    // format tag before the first text steps by the default size.
    ResetText(pixels, width, height);

    // Indexes into page.blocks of the text and link spaces collected but not yet drawn.
    std::vector<int> line;
    line.reserve(kMaxLineEntries + 1);
    int lineStep = 15;
    // At least 1, so the loops that move y down always reach the bottom bound.
    auto step = [](int size) { return size + 5 > 0 ? size + 5 : 1; };
    for (size_t i = 0; i < page.blocks.size(); i++) {
        AuaBlock& block = *page.blocks[i];
        int index = static_cast<int>(i);
        if (block.type == AUA_FORMAT) {
            if (block.kind == AUA_TAB || block.kind == AUA_CTAB) continue;
            bool wasEmpty = line.empty();
            // The pending line is drawn before the tag takes effect, so it still gets the old
            // alignment. Alignment tags leave y alone, which lets left and right text share one
            // line.
            if (!lay.LayoutRun(line, y, alignment, true)) return 0;
            lineStep = step(CurrentTextStyle().size);
            switch (block.kind) {
                case AUA_LEFT:
                    alignment = 0;
                    break;
                case AUA_RIGHT:
                    alignment = 1;
                    break;
                case AUA_CENTER:
                    alignment = 2;
                    break;
                case AUA_JUSTIFY:
                    alignment = 3;
                    break;
                case AUA_BR:
                    // A break after text moves down by that line's height; a break on an empty
                    // line moves by its own value.
                    if (wasEmpty) y += block.value;
                    y += lay.LineHeight(line);
                    break;
                default:
                    AuaException("Illegal tag in RenderAUA");
                    return 0;
            }
            line.clear();
        } else if (block.type == AUA_TEXT) {
            if (line.empty()) {
                line.push_back(index);
                while (!lay.LineFits(line, lay.b.left, y)) {
                    y += lineStep;
                    if (y > lay.b.bottom) {
                        Overflowed();
                        return !lay.Failed();
                    }
                }
            } else {
                line.push_back(index);
                // The whole line is tried again from the left bound with the new block at its end.
                // If that fails, the block is taken off, the rest is drawn, and the block opens
                // the next line.
                if (!lay.LineFits(line, lay.b.left, y)) {
                    line.pop_back();
                    if (!lay.LayoutRun(line, y, alignment, false)) return 0;
                    lineStep = step(CurrentTextStyle().size);
                    y += lay.LineHeight(line);
                    line.assign(1, index);
                    while (!lay.LineFits(line, lay.b.left, y)) {
                        // LineFits has just applied the new block's style, so the step follows
                        // that block and not the line drawn before it.
                        y += step(CurrentTextStyle().size);
                        if (y > lay.b.bottom) {
                            Overflowed();
                            return !lay.Failed();
                        }
                    }
                }
            }
        } else if (block.type == AUA_LINKSPACE) {
            // Added without a fit test, since link spaces take no width of their own.
            line.push_back(index);
        } else {
            AuaException("Unknown element type!");
            return 0;
        }
        if (lay.Failed()) return 0;
        if (line.size() > kMaxLineEntries) {
            AuaException("Too many elements per line!");
            return 0;
        }
    }
    // Draws what is still collected; an empty line draws nothing.
    if (!lay.LayoutRun(line, y, alignment, false)) return 0;
    return !lay.Failed();
}

// Also turns the overflow notice off, which the start of a render does not.
void ResetLayoutState() {
    g_overflowNotice = 0;
    g_lastOverflowed = 0;
    g_lastOverlapped = 0;
}

// Governs only the text written into the page; LastRenderOverflowed reports an overflow either
// way.
void SetOverflowNotice(int on) {
    g_overflowNotice = on ? 1 : 0;
}

int OverflowNotice() {
    return g_overflowNotice;
}

int LastRenderOverlapped() {
    return g_lastOverlapped;
}

int LastRenderOverflowed() {
    return g_lastOverflowed;
}
