// GIF pictures and animations, decoded and composited here on every
// platform. The system loaders cannot be trusted with them: gdk-pixbuf's GIF
// loader is not made for hostile files and wrote outside its canvas for
// frames reaching past the screen, and Wine's GDI+ refuses a whole file when
// one frame's data ends early and sizes an animation by its first frame. Our
// own decoder gives the same frames wherever the program runs.
//
// Damaged files are read as the GTK loader reads them where that is sane, so
// pictures look as they did when it decoded them: the blocks are walked as it
// walks them, frame data that ends early keeps what it decoded, and delays
// are rounded as it rounds them.
#include "kit/picture/decoders.h"

#include <algorithm>
#include <array>

namespace picture::detail {
namespace {

// The pixel data the frames may decode, summed over all frames kept; each
// frame also composites into a screen-sized picture, counted by kMaxAnimationBytes.
constexpr long long kMaxDecodedPixels = kMaxPixels;

constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9, kApplication = 0xFF;

// What becomes of a frame's rectangle before the next frame is drawn.
enum class Disposal { Keep, Clear, Restore };

struct FrameBlock {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Bytes palette;         // 3 bytes a colour: the frame's own table, else the screen's
    int codeSize = 0;      // LZW minimum code size
    std::size_t data = 0;  // the first data sub-block
    Disposal disposal = Disposal::Keep;
    int transparent = -1;  // colour index not drawn, or -1
    int delayMs = 100;
};

struct Gif {
    int width = 0, height = 0;
    std::vector<FrameBlock> frames;
};

std::size_t colourTableBytes(std::uint8_t flags) {
    return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u;
}

// Skips data sub-blocks (length byte, then that many bytes, until a zero
// length). Returns the position after the terminator, or 0 when they run off
// the end.
std::size_t skipSubBlocks(Bytes b, std::size_t at) {
    while (at < b.size()) {
        const std::size_t length = b[at++];
        if (length == 0) return at;
        at += length;
    }
    return 0;
}

// A graphic control block's first data block, for the frames that follow.
// Delays as GTK plays them: none means 100 ms, nothing is faster than 20 ms.
void readControl(Bytes block, FrameBlock& next) {
    if (block.size() < 4) return;
    const int disposal = (block[0] >> 2) & 7;
    next.disposal = disposal == 2 ? Disposal::Clear : disposal == 3 ? Disposal::Restore : Disposal::Keep;
    next.transparent = (block[0] & 1) ? block[3] : -1;
    const int ms = static_cast<int>(le16(block, 1)) * 10;
    next.delayMs = ms == 0 ? 100 : std::max(ms, 20);
}

// The frames of a GIF, the frame budget applied; empty when the block
// structure is broken, the screen or a frame is too large, or a frame has no
// colours or impossible LZW data.
Gif parse(Bytes b) {
    if (b.size() < 13) return {};
    Gif gif;
    gif.width = le16(b, 6);
    gif.height = le16(b, 8);
    if (!sizeAllowed(gif.width, gif.height)) return {};
    const long long screenPixels = static_cast<long long>(gif.width) * gif.height;
    const long long byBudget = static_cast<long long>(kMaxAnimationBytes) / (screenPixels * 4);
    const int maxFrames = static_cast<int>(std::clamp<long long>(byBudget, 1, kMaxFrames));
    const std::size_t globalColours = colourTableBytes(b[10]);
    if (13 + globalColours > b.size()) return {};
    const Bytes globalPalette = b.subspan(13, globalColours);

    long long decodedPixels = 0;
    // What the last control block said; it holds for the frames after it
    // until another one comes, as in GTK's loader.
    FrameBlock next;
    std::size_t at = 13 + globalColours;
    while (static_cast<int>(gif.frames.size()) < maxFrames) {
        if (at >= b.size()) break;  // a file that ends between blocks only lacks its trailer
        const std::uint8_t kind = b[at];
        if (kind == kTrailer) break;
        if (kind == kExtension) {
            const std::size_t blocks = at + 2;
            if (blocks >= b.size()) return {};
            const std::uint8_t label = b[at + 1];
            at = skipSubBlocks(b, blocks);
            if (at == 0) return {};
            if (label == kGraphicControl) readControl(b.subspan(blocks + 1, b[blocks]), next);
            // GTK's loader reads the first block of these two whatever its
            // length, so an empty one does not end them: it goes on to the
            // next run of blocks. Walk as it does, or the frames found here
            // are not the ones it shows.
            if ((label == kGraphicControl || label == kApplication) && b[blocks] == 0) {
                at = skipSubBlocks(b, at);
                if (at == 0) return {};
            }
        } else if (kind == kImage) {
            if (at + 11 > b.size()) return {};
            FrameBlock frame = next;
            frame.left = static_cast<int>(le16(b, at + 1));
            frame.top = static_cast<int>(le16(b, at + 3));
            frame.width = static_cast<int>(le16(b, at + 5));
            frame.height = static_cast<int>(le16(b, at + 7));
            const std::uint8_t flags = b[at + 9];
            frame.interlaced = (flags & 0x40) != 0;
            // Empty frames are refused too: there is nothing they could show.
            if (!sizeAllowed(frame.width, frame.height)) return {};
            decodedPixels += static_cast<long long>(frame.width) * frame.height;
            if (!gif.frames.empty() && decodedPixels > kMaxDecodedPixels) break;
            const std::size_t localColours = colourTableBytes(flags);
            at += 10;
            if (at + localColours + 1 >= b.size()) return {};
            frame.palette = localColours ? b.subspan(at, localColours) : globalPalette;
            at += localColours;
            frame.codeSize = b[at];
            frame.data = at + 1;
            at = skipSubBlocks(b, frame.data);
            // Codes are at most 12 bits long, so the code size is at most 11.
            if (at == 0 || frame.palette.empty() || frame.codeSize > 11) return {};
            gif.frames.push_back(frame);
        } else {
            ++at;  // stray byte between blocks; GTK's loader skips these too
        }
    }
    if (gif.frames.empty()) return {};
    return gif;
}

// The bits of a run of data sub-blocks, least significant first.
class SubBlockBits {
public:
    SubBlockBits(Bytes b, std::size_t at) : bytes_(b), next_(at) {}

    // The next code of `width` bits, or -1 when the data has ended.
    int read(int width) {
        while (count_ < width) {
            if (left_ == 0) {
                if (next_ >= bytes_.size() || bytes_[next_] == 0) return -1;
                left_ = bytes_[next_];
                at_ = next_ + 1;
                next_ = at_ + left_;
                if (next_ > bytes_.size()) return -1;
            }
            bits_ |= static_cast<std::uint32_t>(bytes_[at_++]) << count_;
            count_ += 8;
            --left_;
        }
        const int code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        count_ -= width;
        return code;
    }

private:
    Bytes bytes_;
    std::size_t next_, at_ = 0, left_ = 0;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// LZW as GIF uses it: codes grow to 12 bits; a clear code starts the table
// afresh. Fills `out` with colour indexes and returns how many it wrote: data
// that ends early, or turns invalid, keeps what was decoded before.
std::size_t decodeIndexes(Bytes b, const FrameBlock& frame, std::span<std::uint8_t> out) {
    constexpr int kMaxCodes = 4096;
    struct Entry {
        std::uint16_t prefix;  // the code this one extends
        std::uint8_t last;     // the index it adds
        std::uint8_t first;    // the first index of its string
        std::uint16_t length;  // of its string
    };
    std::array<Entry, kMaxCodes> table;
    const int clear = 1 << frame.codeSize, end = clear + 1;
    // Code sizes past 8 make indexes past any colour table; they wrap to 8
    // bits as in GTK's loader.
    for (int i = 0; i < clear; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        table[static_cast<std::size_t>(i)] = {.prefix = 0, .last = index, .first = index, .length = 1};
    }
    SubBlockBits bits(b, frame.data);
    int width = frame.codeSize + 1, next = end + 1, previous = -1;
    std::size_t written = 0;
    while (written < out.size()) {
        const int code = bits.read(width);
        if (code < 0 || code == end) break;
        if (code == clear) {
            width = frame.codeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (previous < 0) {  // the first code of a table can only be an index
            if (code >= clear) break;
            out[written++] = static_cast<std::uint8_t>(code);
            previous = code;
            continue;
        }
        if (code > next) break;
        if (next < kMaxCodes) {
            // The code just read, or the one being made (the string before it
            // followed by its own first index).
            const Entry& before = table[static_cast<std::size_t>(previous)];
            const int source = code < next ? code : previous;
            table[static_cast<std::size_t>(next)] = {
                .prefix = static_cast<std::uint16_t>(previous),
                .last = table[static_cast<std::size_t>(source)].first,
                .first = before.first,
                .length = static_cast<std::uint16_t>(before.length + 1)};
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        // The string is written from its end back; what does not fit is dropped.
        const std::size_t length = table[static_cast<std::size_t>(code)].length;
        std::size_t c = static_cast<std::size_t>(code);
        for (std::size_t i = length; i-- > 0;) {
            if (written + i < out.size()) out[written + i] = table[c].last;
            c = table[c].prefix;
        }
        written = std::min(written + length, out.size());
        previous = code;
    }
    return written;
}

// Frame rows in the order the data gives them.
std::vector<int> rowOrder(const FrameBlock& frame) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(frame.height));
    if (!frame.interlaced) {
        for (int y = 0; y < frame.height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr struct {
        int first, step;
    } kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses)
        for (int y = pass.first; y < frame.height; y += pass.step) rows.push_back(y);
    return rows;
}

// The part of a frame's rectangle that lies on the screen.
struct Area {
    int left, top, right, bottom;
};
Area onScreen(const FrameBlock& frame, const Image& screen) {
    return {.left = std::min(frame.left, screen.width),
            .top = std::min(frame.top, screen.height),
            .right = std::min(frame.left + frame.width, screen.width),
            .bottom = std::min(frame.top + frame.height, screen.height)};
}

// Copies an area's rows out of the screen (into == false) or back in.
void copyArea(Image& screen, const Area& area, std::vector<std::uint8_t>& saved, bool into) {
    const std::size_t row = static_cast<std::size_t>(area.right - area.left) * 4;
    if (!into) saved.resize(row * static_cast<std::size_t>(area.bottom - area.top));
    for (int y = area.top; y < area.bottom; ++y) {
        auto on = screen.rgba.begin() +
                  static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * screen.width + area.left) * 4);
        auto off = saved.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y - area.top));
        if (into) {
            std::copy_n(off, row, on);
        } else {
            std::copy_n(on, row, off);
        }
    }
}

// Draws the indexes a frame decoded; transparent ones, and pixels off the
// screen, leave the screen as it is. Indexes past the colour table are black.
void draw(Image& screen, const FrameBlock& frame, std::span<const std::uint8_t> indexes) {
    const std::vector<int> rows = rowOrder(frame);
    const std::size_t colours = frame.palette.size() / 3;
    const auto width = static_cast<std::size_t>(frame.width);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const int x = frame.left + static_cast<int>(i % width);
        const int y = frame.top + rows[i / width];
        const std::uint8_t index = indexes[i];
        if (x >= screen.width || y >= screen.height || index == frame.transparent) continue;
        std::uint8_t* pixel = &screen.rgba[(static_cast<std::size_t>(y) * screen.width + x) * 4];
        for (std::size_t c = 0; c < 3; ++c) pixel[c] = index < colours ? frame.palette[index * 3 + c] : 0;
        pixel[3] = 255;
    }
}

}  // namespace

std::vector<Frame> decodeGif(Bytes bytes) {
    const Gif gif = parse(bytes);
    if (gif.frames.empty()) return {};
    // The screen starts transparent; each frame is drawn on it, shown, then
    // disposed of as it asks.
    Image screen{.width = gif.width, .height = gif.height, .rgba = {}};
    screen.rgba.resize(static_cast<std::size_t>(gif.width) * static_cast<std::size_t>(gif.height) * 4);
    std::vector<Frame> frames;
    std::vector<std::uint8_t> indexes, saved;
    for (const FrameBlock& frame : gif.frames) {
        const Area area = onScreen(frame, screen);
        if (frame.disposal == Disposal::Restore) copyArea(screen, area, saved, false);
        indexes.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
        const std::size_t decoded = decodeIndexes(bytes, frame, indexes);
        draw(screen, frame, std::span(indexes).first(decoded));
        frames.push_back({.image = screen, .delayMs = gif.frames.size() == 1 ? 0 : frame.delayMs});
        if (frame.disposal == Disposal::Restore) {
            copyArea(screen, area, saved, true);
        } else if (frame.disposal == Disposal::Clear) {
            for (int y = area.top; y < area.bottom; ++y) {
                auto row = screen.rgba.begin() +
                           static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * screen.width + area.left) * 4);
                std::fill_n(row, static_cast<std::size_t>(area.right - area.left) * 4, 0);
            }
        }
    }
    return frames;
}

}  // namespace picture::detail
