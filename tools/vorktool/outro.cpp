// vorktool outro: any 3D model that assimp reads becomes the reader's outro scene, with a
// camera that frames it and an animation.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "data_tool.h"
#include "outro/model_import.h"
#include "outro/outro_build.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vorktool outro MODEL -o DIR [--spin SECONDS | --orbit [SECONDS] | --animation N] [--max-faces N] "
    "[--texture-size N] [--border N] [--name NAME]";

void Help() {
    std::printf(
        "%s\n"
        "Turns a 3D model (any format assimp reads: OBJ, glTF, FBX, PLY, STL, DAE, 3DS and more)\n"
        "into the outro of an issue: DIR/outro.3ds with a camera framing the model and an\n"
        "animation, its description DIR/outro.3vs, and the model's pictures as JPEG textures\n"
        "DIR/outro1.jpg, ... Put them beside the issue's other files and name them in vork.cfg\n"
        "(!outro 3ds outro.3ds, !outro 3vs outro.3vs).\n"
        "  --spin SECONDS    the model turns once round its vertical axis in SECONDS\n"
        "  --orbit [SECONDS] the camera circles the model once instead (12 seconds)\n"
        "  --animation N     the model's own animation N (from 0); without --spin or --orbit\n"
        "                    its first one plays where it has one, repeated to last 12 seconds,\n"
        "                    and otherwise it spins in 12 seconds\n"
        "  --max-faces N     more faces than N (20000) are reduced by merging close points\n"
        "  --texture-size N  the largest side of a texture, a power of two (256)\n"
        "  --border N        the issue's !outro border, for framing the band (60)\n"
        "  --name NAME       names the files NAME.3ds, NAME.3vs, NAME1.jpg (outro)\n",
        kUsage);
}

// Accepts the text only if strtod reads all of it without a range error and the value lies in low
// to high, both included. The test is written as "not inside" so that a NaN, for which both
// comparisons are false, is refused too. On failure *out keeps its old value.
bool Number(const std::string& text, double low, double high, double* out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno || end == text.c_str() || *end || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

// The name starts the names of the files written, so no dot or slash may get through to the path.
// Taking the bytes as unsigned char keeps those above 127 within the range isalnum accepts.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
    return true;
}

// Reads the arguments in one pass, then imports the model, builds the outro in memory and only
// then writes, so a model that fails to import or build leaves the folder untouched. Returns 0 on
// success and after help.
int RunOutro(const std::vector<std::string>& args) {
    std::string modelPath, dir;
    outro::BuildOptions options;
    options.motion = outro::Motion::Own;
    // Own motion with the first animation is the starting point; BuildOutro changes it to a spin
    // where the model has nothing that moves.
    int animation = outro::kFirstAnimationIfAny;
    bool motionGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        double v = 0;
        // Steps i on to the option's value and returns it. At the end of the arguments it reports
        // the usage error itself and returns null, so the callers only have to return 2.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                UsageError("outro", kUsage, a + " needs " + what);
                return nullptr;
            }
            return &args[++i];
        };
        if (IsHelpOption(a)) {
            Help();
            return 0;
        } else if (a == "-o") {
            const std::string* s = value("a folder");
            if (!s) return 2;
            dir = *s;
        } else if (a == "--spin" || a == "--orbit" || a == "--animation") {
            // One flag covers all three options, so giving the same one twice is refused as well.
            if (motionGiven)
                return UsageError("outro", kUsage, "one of --spin, --orbit and --animation only");
            motionGiven = true;
            if (a == "--orbit") {
                options.motion = outro::Motion::Orbit;
                // The seconds are optional, so the next argument is taken only if it is a number
                // from 1 to 3600. In "--orbit 20 ship.obj" the 20 is used up; in "--orbit
                // ship.obj" the path is left for the next round and the default duration holds.
                if (i + 1 < args.size() && Number(args[i + 1], 1, 3600, &v)) {
                    options.seconds = float(v);
                    ++i;
                }
                // The camera does the moving, so the importer is told to read no animation and the
                // nodes keep their rest pose.
                animation = outro::kNoAnimation;
                continue;
            }
            const std::string* s = value(a == "--spin" ? "SECONDS" : "N");
            if (!s) return 2;
            if (a == "--spin") {
                if (!Number(*s, 1, 3600, &v))
                    return UsageError("outro", kUsage, "--spin takes seconds from 1 to 3600");
                options.motion = outro::Motion::Spin;
                options.seconds = float(v);
                animation = outro::kNoAnimation;
            } else {
                // The comparison with floor refuses fractions such as 1.5. Whether the model has
                // an animation of that number is found out by ImportModel.
                if (!Number(*s, 0, 1e6, &v) || v != std::floor(v))
                    return UsageError("outro", kUsage, "--animation takes a number from 0");
                animation = int(v);
            }
        } else if (a == "--max-faces") {
            const std::string* s = value("N");
            if (!s) return 2;
            if (!Number(*s, 100, 1e7, &v))
                return UsageError("outro", kUsage, "--max-faces takes 100 or more");
            options.maxFaces = int(v);
        } else if (a == "--texture-size") {
            const std::string* s = value("N");
            if (!s) return 2;
            // A power of two has a single bit set, so n & (n - 1) is 0: 256 & 255 gives 0, while
            // 96 & 95 gives 64. The comparison with v refuses 256.5, which the cast has cut to
            // 256.
            int n = Number(*s, 8, 1024, &v) ? int(v) : 0;
            if (n == 0 || (n & (n - 1)) || n != v)
                return UsageError("outro", kUsage, "--texture-size takes a power of two from 8 to 1024");
            options.textureSize = n;
        } else if (a == "--border") {
            const std::string* s = value("N");
            if (!s) return 2;
            if (!Number(*s, 0, 230, &v)) return UsageError("outro", kUsage, "--border takes 0 to 230");
            options.border = int(v);
        } else if (a == "--name") {
            const std::string* s = value("NAME");
            if (!s) return 2;
            if (!SafeName(*s))
                return UsageError("outro", kUsage, "--name takes letters, digits, '_' and '-' (at most 32)");
            options.prefix = *s;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("outro", kUsage, "unknown option '" + a + "'");
        } else if (modelPath.empty()) {
            modelPath = a;
        } else {
            return UsageError("outro", kUsage, "one model only");
        }
    }
    // Checked after the loop because the model and -o may come in either order.
    if (modelPath.empty() || dir.empty()) return UsageError("outro", kUsage, "a model and -o DIR are needed");

    outro::Model model;
    std::string error;
    if (!outro::ImportModel(modelPath, animation, &model, &error))
        return Failure("outro", modelPath + ": " + error);
    for (const std::string& w : model.warnings)
        std::fprintf(stderr, "%s: warning: %s\n", modelPath.c_str(), w.c_str());
    outro::BuiltOutro built;
    if (!outro::BuildOutro(model, options, &built, &error)) return Failure("outro", modelPath + ": " + error);
    for (const std::string& n : built.notes) std::fprintf(stderr, "%s: %s\n", modelPath.c_str(), n.c_str());

    std::error_code ec;
    // A folder that already exists is no error to create_directories; is_directory then confirms
    // that the path really is one.
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) return Failure("outro", "cannot make the folder " + dir);
    // The scene refers to the pictures by these same names, so they have to be written unchanged.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files = built.pictures;
    files.push_back({options.prefix + ".3ds", built.scene});
    files.push_back({options.prefix + ".3vs", built.description});
    for (const auto& [name, bytes] : files) {
        if (!WriteFileReplacing(fs::path(dir) / name, bytes))
            return Failure("outro", "cannot write " + name + " in " + dir);
    }
    std::printf("%s/%s.3ds: %d meshes, %d faces, %d frames (%.1f s); %s.3vs; %zu texture(s)\n", dir.c_str(),
                options.prefix.c_str(), built.meshes, built.faces, built.frames, built.frames / 30.0,
                options.prefix.c_str(), built.pictures.size());
    return 0;
}

// Initialising this constant registers the command at start-up; its value serves no other purpose
// here.
const bool registered =
    RegisterCommand({"outro", "make the outro scene (3DS, 3VS, textures) from a 3D model", RunOutro});

}  // namespace
