// vorktool scene: the 3DS scene as JSON, evaluated at one frame, for checking an issue's
// outro scene and its 3VS description.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "data/vfile.h"
#include "scene/description3vs.h"
#include "scene/keyframe.h"
#include "scene/scene3ds.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorktool scene FILE.3ds [--frame F] [--3vs FILE.3vs]\n"
                 "Prints the scene as JSON: materials, meshes with their bounding boxes at frame F\n"
                 "(default 0), cameras and lights at frame F, the frame count and, with --3vs,\n"
                 "whether the scene description matches the scene (exit code 1 when it does not,\n"
                 "naming the counts that differ).\n");
}

// Reads straight from the disk, not through VOpen. fread ends alike at the end of the file and on
// an error, so ferror tells them apart. After a failed read the vector may hold part of the file.
bool ReadDiskFile(const std::string& path, std::vector<unsigned char>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Names are Latin-1 bytes; JSON wants UTF-8 with control characters escaped.
std::string Json(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fall
    // into the control character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c >= 0x80) {
            // Latin-1 bytes are equal to their code points, so two bytes are always enough: 0xE9
            // becomes 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// JSON has no infinity or NaN, so these become null. Six significant digits turn 1234567 into
// 1.23457e+06, which is still a valid JSON number.
std::string Num(float v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", double(v));
    return buf;
}

std::string Vec(const float* v, int n = 3) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + Num(v[i]);
    return s + "]";
}

std::string Colour(const float rgb[3]) {
    char buf[16];
    // Clamping keeps each channel to two hex digits: 2.0 would otherwise give 1fe. Adding 0.5
    // rounds to the nearest value, so 0.5 becomes 128, printed as 80.
    auto channel = [](float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::snprintf(buf, sizeof buf, "\"#%02x%02x%02x\"", channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
    return buf;
}

// Prints one part of the object RunScene opens. JSON allows no comma after the last item, so each
// item but the first prints the comma before itself.
void PrintMaterials(const p3DS& s) {
    static const char* kMapNames[5] = {"texture", "specular", "reflection", "opacity", "bump"};
    static const struct {
        uint32_t bit;
        const char* name;
    } kFlags[] = {{P3DS_MAT_TWO_SIDED, "two_sided"},
                  {P3DS_MAT_SOFT, "soft"},
                  {P3DS_MAT_WIRE, "wire"},
                  {P3DS_MAT_ADDITIVE, "additive"}};
    std::printf("  \"materials\": [");
    for (int i = 0; i < s.materialCount; ++i) {
        const p3dsMaterial& m = s.materials[size_t(i)];
        std::printf(
            "%s\n    {\"index\": %d, \"name\": %s, \"ambient\": %s, \"diffuse\": %s, \"specular\": %s,",
            i ? "," : "", i, Json(m.name).c_str(), Colour(m.ambient).c_str(), Colour(m.diffuse).c_str(),
            Colour(m.specular).c_str());
        std::printf(" \"shininess\": %s, \"transparency\": %s, \"reflection_blur\": %s,",
                    Num(m.shininess).c_str(), Num(m.transparency).c_str(), Num(m.reflectionBlur).c_str());
        std::printf(" \"flags\": [");
        // Flags that are not set are skipped, so the loop index cannot tell whether a comma is
        // due; first does. The maps below use it the same way.
        bool first = true;
        for (const auto& f : kFlags) {
            if (!(m.flags & f.bit)) continue;
            std::printf("%s\"%s\"", first ? "" : ", ", f.name);
            first = false;
        }
        std::printf("], \"maps\": {");
        first = true;
        // kMapNames, mapBits and the material's maps array share the index k, so their orders must
        // stay in step. A file name is printed only when its flag bit is set.
        const uint32_t mapBits[5] = {P3DS_MAT_TEXMAP, P3DS_MAT_SPECMAP, P3DS_MAT_REFLMAP, P3DS_MAT_OPACMAP,
                                     P3DS_MAT_BUMPMAP};
        for (int k = 0; k < 5; ++k) {
            if (!(m.flags & mapBits[k])) continue;
            std::printf("%s\"%s\": %s", first ? "" : ", ", kMapNames[k], Json(m.maps[k].fileName).c_str());
            first = false;
        }
        std::printf("}}");
    }
    std::printf("\n  ],\n");
}

// Works on the node matrices as eval3ds left them, so RunScene must evaluate the frame before
// calling this. Hidden meshes are listed too, marked as such.
void PrintMeshes(const p3DS& s) {
    std::printf("  \"meshes\": [");
    for (int i = 0; i < s.meshCount; ++i) {
        const p3dsMesh& m = s.meshes[size_t(i)];
        std::printf("%s\n    {\"name\": %s, \"vertices\": %d, \"faces\": %d, \"hidden\": %s", i ? "," : "",
                    Json(m.name).c_str(), m.vertexCount, m.faceCount,
                    (m.flags & P3DS_MESH_HIDDEN) ? "true" : "false");
        if (m.vertexCount > 0) {
            // The box starts inside out, so the first vertex sets both corners. With no vertices
            // these start values would be printed, hence the null in the other branch.
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            const float* M = m.nodeMatrix;
            for (int j = 0; j < m.vertexCount; ++j) {
                const float* p = m.vertices[j].local;
                for (int c = 0; c < 3; ++c) {
                    // The matrix holds the images of the three axes at 0, 3 and 6 and the
                    // translation at 9. With unit axes and translation 10, 0, 0, the vertex 1, 2,
                    // 3 lands on 11, 2, 3. Each vertex is transformed before it is measured, so
                    // the box is tight along the scene's axes even for a rotated mesh.
                    float v = p[0] * M[c] + p[1] * M[3 + c] + p[2] * M[6 + c] + M[9 + c];
                    lo[c] = std::min(lo[c], v);
                    hi[c] = std::max(hi[c], v);
                }
            }
            std::printf(", \"bbox\": {\"min\": %s, \"max\": %s}", Vec(lo).c_str(), Vec(hi).c_str());
        } else {
            std::printf(", \"bbox\": null");
        }
        std::printf("}");
    }
    std::printf("\n  ],\n");
}

void PrintCameras(const p3DS& s) {
    std::printf("  \"cameras\": [");
    for (int i = 0; i < s.cameraCount; ++i) {
        const p3dsCamera& c = s.cameras[size_t(i)];
        // 57.29578 is 180 / pi: an angle of 1.5708 radians is printed as about 90.
        std::printf(
            "%s\n    {\"name\": %s, \"position\": %s, \"target\": %s, \"fov_degrees\": %s, \"roll_degrees\": "
            "%s}",
            i ? "," : "", Json(c.name).c_str(), Vec(c.position).c_str(), Vec(c.target).c_str(),
            Num(c.fov * 57.29578f).c_str(), Num(c.roll * 57.29578f).c_str());
    }
    std::printf("\n  ],\n");
}

// Colours are printed as three plain numbers, not through Colour, so a light brighter than 1 keeps
// its value instead of being clamped.
void PrintLights(const p3DS& s) {
    std::printf("  \"lights\": [");
    for (int i = 0; i < s.lightCount; ++i) {
        const p3dsLight& l = s.lights[size_t(i)];
        std::printf("%s\n    {\"name\": %s, \"spot\": %s, \"position\": %s, \"colour\": %s", i ? "," : "",
                    Json(l.name).c_str(), l.spot ? "true" : "false", Vec(l.position).c_str(),
                    Vec(l.color).c_str());
        // Target and roll appear only for spots; for other lights the keys are left out, not set
        // to null.
        if (l.spot) {
            std::printf(", \"target\": %s, \"roll_degrees\": %s", Vec(l.target).c_str(),
                        Num(l.roll * 57.29578f).c_str());
        }
        std::printf("}");
    }
    // No comma here, unlike after the other lists: the "3vs" part is optional and brings its own.
    std::printf("\n  ]");
}

// Returns 2 for a bad command line, and 1 for a scene that cannot be loaded or a description that
// does not match. Load errors return before the opening brace, so stdout then stays empty; a
// mismatch still leaves a complete JSON object.
int RunScene(const std::vector<std::string>& args) {
    std::string scenePath, descriptionPath;
    float frame = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        }
        if (a == "--frame" && i + 1 < args.size()) {
            char* end = nullptr;
            // strtof sets errno only on failure, so an old value has to be cleared first. Writing
            // !(frame >= 0) refuses NaN as well, which frame < 0 would let through.
            errno = 0;
            frame = std::strtof(args[++i].c_str(), &end);
            if (errno || !end || *end || !(frame >= 0)) {
                std::fprintf(stderr, "vorktool scene: the frame must be a number of 0 or more\n");
                return 2;
            }
        } else if (a == "--3vs" && i + 1 < args.size()) {
            descriptionPath = args[++i];
        } else if (!a.empty() && a[0] != '-' && scenePath.empty()) {
            scenePath = a;
        } else if (a.size() > 1 && a[0] == '-' && a != "--frame" && a != "--3vs") {
            std::fprintf(stderr, "vorktool scene: unknown option '%s'\n", a.c_str());
            Usage(stderr);
            return 2;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (scenePath.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<unsigned char> image;
    if (!ReadDiskFile(scenePath, &image)) {
        std::fprintf(stderr, "vorktool scene: cannot read %s\n", scenePath.c_str());
        return 1;
    }
    p3DS scene;
    if (!load3ds(scene, image.data(), image.size(), scenePath.c_str())) {
        std::fprintf(stderr, "vorktool scene: %s: %s\n", scenePath.c_str(), errorText3ds(scene.errorCode));
        return 1;
    }
    // Has to run before the printing functions, which read the positions, angles and matrices
    // stored in the scene and never look at the frame themselves.
    eval3ds(scene, frame);
    std::printf("{\n  \"file\": %s,\n  \"frame\": %s,\n  \"frame_count\": %d,\n  \"frame_rate\": %s,\n",
                Json(scenePath).c_str(), Num(frame).c_str(), scene.frameCount, Num(scene.frameRate).c_str());
    PrintMaterials(scene);
    PrintMeshes(scene);
    PrintCameras(scene);
    PrintLights(scene);
    int status = 0;
    if (!descriptionPath.empty()) {
        std::vector<unsigned char> bytes;
        std::string message;
        bool matches = false;
        if (!ReadDiskFile(descriptionPath, &bytes)) {
            message = "3VS-file not found";
        } else {
            // check3vs reads from a VFile, so the bytes are wrapped as one in memory. It points
            // into the vector without owning it, so bytes must stay alive and unchanged until the
            // check is done.
            VFile file;
            file.kind = VFILE_MEMORY;
            // Taken before the zero is appended, so the size leaves it out. The appended byte ends
            // the text and gives even an empty file a buffer. data() is asked for only afterwards,
            // as push_back may move the bytes.
            file.size = int(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
            bytes.push_back(0);
            file.data = bytes.data();
            matches = check3vs(&file, scene, &message);
        }
        std::printf(",\n  \"3vs\": {\"file\": %s, \"matches\": %s, \"message\": %s}",
                    Json(descriptionPath).c_str(), matches ? "true" : "false", Json(message).c_str());
        // The mismatch goes to stderr as well as into the JSON, and the object is still closed
        // below.
        if (!matches) {
            std::fprintf(stderr, "vorktool scene: %s: %s\n", descriptionPath.c_str(), message.c_str());
            status = 1;
        }
    }
    std::printf("\n}\n");
    return status;
}

const bool registered =
    RegisterCommand({"scene", "print a 3DS scene as JSON, optionally checked against its 3VS", RunScene});

}  // namespace
