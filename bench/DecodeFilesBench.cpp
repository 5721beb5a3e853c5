// Decoding real GIF files to colour indices, ours next to other decoders, on a
// shared and noisy machine: within one process, decoders take turns on each file
// (the order flips every round), time is the thread's CPU time, and what is
// reported is the median over rounds of each file's time ratio, then the
// geometric mean of those medians per class of files.
//
//   decode_files_bench [--rounds N] [--pair A,B]... [--once] class=path... path...
//
// --once: each decoder decodes each file once and nothing is timed, for instruction
// counts under callgrind (valgrind --tool=callgrind ... --once --pair ours,base ...,
// then callgrind_annotate --inclusive=yes).
//
// A path is a GIF file or a folder of them; class= groups files in the report
// (default: the folder's name). Decoders: ours (the codec on each frame's data,
// the container walked by a few lines here), model (the whole reader: a loaded
// picture), giflib (DGifSlurp), wuffs (each frame into an indexed pixel buffer),
// and base (a baseline build of the codec, when configured).
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codec/GIFError.h"
#include "codec/LZWDecoder.h"
#include "gif/GIFImage.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Stream.h"

#include WUFFS_SOURCE

#ifdef WINTRELOR_LZW_BASELINE
void BaselineDecodeQuietly(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                           std::uint8_t fill);
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FrameData {
    std::size_t Offset;  // of the minimum code size byte
    int Width;
    int Height;
    bool Interlaced;
};

// The offsets in Frames point into Data. MaxPixels is the size of the largest single frame, which
// is what the scratch buffer needs.
struct File {
    std::string Name;
    std::string Class;
    Bytes Data;
    std::vector<FrameData> Frames;
    std::size_t MaxPixels = 0;
    std::int64_t Pixels = 0;
};

// Each sub-block is a length byte and that many bytes, and a zero length ends the chain: for 02 AA
// BB 00, p goes from 0 to 3 and 4 is returned. In a cut-off file the result lies past the end,
// which stops the loop in Walk.
std::size_t SkipSubBlocks(const Bytes& d, std::size_t p) {
    while (p < d.size() && d[p] != 0) p += 1 + d[p];
    return p + 1;
}

// The frames of a file, as far as its blocks can be followed.
void Walk(File& f) {
    const Bytes& d = f.Data;
    // The signature takes 6 bytes and the screen descriptor 7; the signature itself is not
    // checked.
    if (d.size() < 13) return;
    std::size_t p = 13;
    // Bit 7 announces a global colour table, whose size is in the low three bits: 7 gives 3 << 8 =
    // 768 bytes, or 256 colours.
    if (d[10] & 0x80) p += 3u << ((d[10] & 7) + 1);
    while (p < d.size()) {
        const std::uint8_t b = d[p];
        if (b == 0x21 && p + 1 < d.size()) {
            // Steps over the introducer and the label to the first sub-block of the extension.
            p = SkipSubBlocks(d, p + 2);
        } else if (b == 0x2C && p + 10 <= d.size()) {
            // Both sizes are stored low byte first: 20 03 is 0x0320 = 800. The four bytes before
            // them, the frame's position, are not needed for decoding.
            const int w = d[p + 5] | d[p + 6] << 8, h = d[p + 7] | d[p + 8] << 8;
            const std::uint8_t flags = d[p + 9];
            p += 10;
            if (flags & 0x80) p += 3u << ((flags & 7) + 1);
            // A file cut off before the minimum code size byte adds no frame, so each stored
            // Offset lies within Data.
            if (p >= d.size()) return;
            f.Frames.push_back({p, w, h, (flags & 0x40) != 0});
            f.MaxPixels = std::max(f.MaxPixels, static_cast<std::size_t>(w) * h);
            f.Pixels += static_cast<std::int64_t>(w) * h;
            // p stands on the minimum code size byte; the sub-blocks start one further.
            p = SkipSubBlocks(d, p + 1);
        } else {
            // The trailer, an unknown byte or a cut-off header ends the walk; the frames found so
            // far stay.
            return;
        }
    }
}

double ThreadSeconds() {
    timespec t{};
    // CPU time of this thread alone, so the spells in which other processes hold the processor do
    // not count.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using Decoder = std::function<bool(const File&, Bytes& scratch)>;

// A decoder of DecodeLZWImage's shape with its warnings ignored.
using LZWFunction = void (*)(TStream&, std::uint8_t*, int, int, bool, std::uint8_t);

void DecodeQuietly(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill) {
    const TLZWWarning warn = [](TLeniency) {};
    DecodeLZWImage(stream, pixels, width, height, interlaced, fill, warn);
}

bool DecodeFrames(const File& f, Bytes& scratch, LZWFunction decode) {
    scratch.resize(std::max<std::size_t>(f.MaxPixels, 1));
    TReadOnlyMemoryStream stream(f.Data.data(), static_cast<std::int64_t>(f.Data.size()));
    for (const FrameData& frame : f.Frames) {
        stream.SetPosition(static_cast<std::int64_t>(frame.Offset));
        try {
            decode(stream, scratch.data(), frame.Width, frame.Height, frame.Interlaced, 0);
        } catch (const GIFException&) {
            return false;
        }
    }
    return true;
}

// Needs no scratch, as the picture holds its own pixels; the time includes building and destroying
// it.
bool DecodeModel(const File& f, Bytes&) {
    TReadOnlyMemoryStream stream(f.Data.data(), static_cast<std::int64_t>(f.Data.size()));
    TGIFImage picture;
    try {
        picture.LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

struct GiflibReader {
    const Bytes* Data;
    std::size_t Position = 0;
};

int GiflibRead(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<GiflibReader*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(count), reader->Data->size() - reader->Position);
    std::memcpy(out, reader->Data->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

bool DecodeGiflib(const File& f, Bytes&) {
    GiflibReader reader{&f.Data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &GiflibRead, &error);
    if (gif == nullptr) return false;
    // The result is kept before closing, so the file is closed and its memory freed whether or not
    // the decoding worked.
    const bool ok = DGifSlurp(gif) == GIF_OK;
    DGifCloseFile(gif, &error);
    return ok;
}

bool DecodeWuffs(const File& f, Bytes& scratch) {
    // The decoder is large: kept, and initialised again per file as a fresh one would be.
    static wuffs_gif__decoder* decoder = static_cast<wuffs_gif__decoder*>(std::malloc(sizeof__wuffs_gif__decoder()));
    // Kept between calls and only ever enlarged, so repeated decodes of a file do not pay for the
    // allocation again.
    static Bytes work;
    wuffs_base__status status = wuffs_gif__decoder__initialize(decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                                               WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
    if (!wuffs_base__status__is_ok(&status)) return false;
    // The last argument marks the input as closed: no more bytes will follow, so a truncated file
    // ends in a failure status instead of a wait for more data.
    wuffs_base__io_buffer source =
        wuffs_base__ptr_u8__reader(const_cast<std::uint8_t*>(f.Data.data()), f.Data.size(), true);
    wuffs_base__image_config config{};
    status = wuffs_gif__decoder__decode_image_config(decoder, &config, &source);
    if (!wuffs_base__status__is_ok(&status)) return false;
    const std::uint32_t w = wuffs_base__pixel_config__width(&config.pixcfg);
    const std::uint32_t h = wuffs_base__pixel_config__height(&config.pixcfg);
    // Asks for one index byte per pixel in place of the format the file's configuration came with,
    // so that no time goes into converting to colours.
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
    // An indexed pixel buffer keeps its palette in the same slice as the pixels, so the slice must
    // be larger than w * h.
    scratch.resize(static_cast<std::size_t>(w) * h + 2048);
    wuffs_base__pixel_buffer buffer{};
    status = wuffs_base__pixel_buffer__set_from_slice(&buffer, &config.pixcfg,
                                                      wuffs_base__make_slice_u8(scratch.data(), scratch.size()));
    if (!wuffs_base__status__is_ok(&status)) return false;
    const std::uint64_t workLength = wuffs_gif__decoder__workbuf_len(decoder).max_incl;
    if (work.size() < workLength) work.resize(workLength);
    for (;;) {
        wuffs_base__frame_config frame{};
        status = wuffs_gif__decoder__decode_frame_config(decoder, &frame, &source);
        // Has to be tested before is_ok: the end of data is a note, not an OK status, and the next
        // line would take it for a refusal.
        if (status.repr == wuffs_base__note__end_of_data) return true;
        if (!wuffs_base__status__is_ok(&status)) return false;
        status = wuffs_gif__decoder__decode_frame(decoder, &buffer, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                  wuffs_base__make_slice_u8(work.data(), workLength), nullptr);
        if (!wuffs_base__status__is_ok(&status)) return false;
    }
}

std::map<std::string, Decoder> Decoders() {
    std::map<std::string, Decoder> all;
    all["ours"] = [](const File& f, Bytes& s) { return DecodeFrames(f, s, &DecodeQuietly); };
#ifdef WINTRELOR_LZW_BASELINE
    all["base"] = [](const File& f, Bytes& s) { return DecodeFrames(f, s, &BaselineDecodeQuietly); };
#endif
    all["model"] = &DecodeModel;
    all["giflib"] = &DecodeGiflib;
    all["wuffs"] = &DecodeWuffs;
    return all;
}

void AddPath(std::vector<File>& files, const std::string& label, const std::filesystem::path& path) {
    if (std::filesystem::is_directory(path)) {
        std::vector<std::filesystem::path> entries;
        // Only entries ending in exactly ".gif" are taken from a folder, whereas a file named on
        // the command line is read whatever its extension.
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.path().extension() == ".gif") entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        // Without a label the files are grouped under the folder's name: "assets/GIF" gives the
        // class "GIF".
        for (const auto& entry : entries) AddPath(files, label.empty() ? path.filename().string() : label, entry);
        return;
    }
    File f;
    f.Name = path.filename().string();
    f.Class = label.empty() ? path.parent_path().filename().string() : label;
    // An unreadable file becomes an empty one, in which Walk finds no frames, so it is left out
    // below.
    f.Data = ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    Walk(f);
    if (!f.Frames.empty()) files.push_back(std::move(f));
}

// Takes a copy because sorting the caller's vector would lose the order of the rounds, by which
// main pairs the times. v must not be empty. For 3, 1, 2, 10 the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    bool once = false;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<File> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--once") {
            once = true;
        } else if (arg == "--pair" && i + 1 < argc) {
            const std::string p = argv[++i];
            const auto comma = p.find(',');
            // "ours,base" gives A = ours and B = base. Without a comma both halves are the whole
            // text, since npos + 1 wraps to 0, and the decoder is compared with itself.
            pairs.emplace_back(p.substr(0, comma), p.substr(comma + 1));
        } else {
            const auto eq = arg.find('=');
            if (eq != std::string::npos)
                AddPath(files, arg.substr(0, eq), arg.substr(eq + 1));
            else
                AddPath(files, "", arg);
        }
    }
    if (pairs.empty()) pairs.emplace_back("ours", "wuffs");
    const auto decoders = Decoders();
    // Each decoder once, in the order of first mention; the first one also sets the repetition
    // counts.
    std::vector<std::string> names;
    for (const auto& [a, b] : pairs) {
        for (const std::string& n : {a, b}) {
            if (!decoders.count(n)) {
                std::fprintf(stderr, "unknown decoder %s\n", n.c_str());
                return 2;
            }
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
    }
    // Files some decoder refuses are left out, so every ratio compares equal work.
    Bytes scratch;
    std::vector<File> usable;
    for (File& f : files) {
        bool ok = true;
        // Every decoder tries every file, so that --once counts the same work for each.
        for (const std::string& n : names) ok = decoders.at(n)(f, scratch) && ok;
        if (ok)
            usable.push_back(std::move(f));
        else
            std::fprintf(stderr, "skipped (a decoder refuses it): %s\n", f.Name.c_str());
    }
    // The loop above has already run each decoder once on each file, which is all that --once asks
    // for.
    if (once) return 0;
    // Repetitions per file so that one timing lasts about 2 ms for the first decoder.
    std::vector<int> reps;
    for (const File& f : usable) {
        const double t0 = ThreadSeconds();
        int n = 0;
        // At 0.3 ms a decode, 6 runs make 1.8 ms and the 7th passes 2 ms, so n is 7. All decoders
        // then use this count for the file.
        do {
            decoders.at(names[0])(f, scratch);
            ++n;
        } while (ThreadSeconds() - t0 < 0.002);
        reps.push_back(n);
    }
    // seconds[decoder][file][round], per decode
    std::map<std::string, std::vector<std::vector<double>>> seconds;
    for (const auto& n : names) seconds[n].assign(usable.size(), {});
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < usable.size(); ++i) {
            std::vector<std::string> order = names;
            // The file index counts too, so within one round neighbouring files start with
            // opposite ends of the list, and each file changes over from round to round.
            if ((r + static_cast<int>(i)) % 2) std::reverse(order.begin(), order.end());
            for (const std::string& n : order) {
                const Decoder& decode = decoders.at(n);
                const double t0 = ThreadSeconds();
                for (int k = 0; k < reps[i]; ++k) decode(usable[i], scratch);
                seconds[n][i].push_back((ThreadSeconds() - t0) / reps[i]);
            }
        }
    }
    std::printf("%zu files, %d rounds, alternating order; ratio = median over rounds of time(A)/time(B)\n",
                usable.size(), rounds);
    for (const auto& [a, b] : pairs) {
        std::printf("\n%s / %s (below 1: %s faster)\n", a.c_str(), b.c_str(), a.c_str());
        std::printf("  %-26s %5s %9s %9s %9s %12s %12s\n", "class", "files", "geomean", "min", "max", "us/file A",
                    "us/file B");
        std::map<std::string, std::vector<std::size_t>> byClass;
        for (std::size_t i = 0; i < usable.size(); ++i) {
            byClass[usable[i].Class].push_back(i);
            // Every file is counted in its class and again in the total, which the map sorts first
            // because '(' comes before letters and digits.
            byClass["(all)"].push_back(i);
        }
        for (const auto& [cls, indices] : byClass) {
            double logSum = 0, lo = 1e9, hi = 0, ta = 0, tb = 0;
            for (std::size_t i : indices) {
                std::vector<double> ratios;
                // Divides times from the same round, taken shortly after each other, so a slow
                // spell of the machine hits both and largely cancels out.
                for (int r = 0; r < rounds; ++r) ratios.push_back(seconds[a][i][r] / seconds[b][i][r]);
                const double m = Median(ratios);
                // Summing logarithms gives the geometric mean: ratios of 0.5 and 2 average to
                // exp(0) = 1, where the plain mean would be 1.25.
                logSum += std::log(m);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
                // These are plain sums of times, so large files dominate the us/file columns, and
                // their quotient need not equal the geomean.
                ta += Median(seconds[a][i]);
                tb += Median(seconds[b][i]);
            }
            const double n = static_cast<double>(indices.size());
            std::printf("  %-26s %5zu %9.3f %9.3f %9.3f %12.1f %12.1f\n", cls.c_str(), indices.size(),
                        std::exp(logSum / n), lo, hi, ta / n * 1e6, tb / n * 1e6);
        }
    }
    // Any value switches the listing on, even an empty one.
    if (std::getenv("DECODE_BENCH_PER_FILE")) {
        for (std::size_t i = 0; i < usable.size(); ++i) {
            std::printf("%-40s", usable[i].Name.c_str());
            for (const auto& n : names) std::printf(" %s=%.1fus", n.c_str(), Median(seconds[n][i]) * 1e6);
            std::printf("\n");
        }
    }
    return 0;
}
