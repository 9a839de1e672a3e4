// The model importer on assimp: every format assimp reads as a library.
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "model_import.h"
#include "picture_decode.h"

namespace outro {

namespace {

namespace fs = std::filesystem;

// Points and keys as numbers: a NaN or infinity that a damaged file holds becomes 0.
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
Vec3 V(const aiVector3D& v) {
    return {Finite(v.x), Finite(v.y), Finite(v.z)};
}
Vec3 C(const aiColor4D& c) {
    return {c.r, c.g, c.b};
}

bool ReadBytes(const fs::path& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The diffuse picture: embedded in the model ("*0", or a name the format embeds), or a
// file beside it, as named or by its name alone.
void ReadPicture(const aiScene* scene, const fs::path& folder, const std::string& name, Material* m,
                 std::vector<std::string>* warnings) {
    m->pictureSource = name;
    bool decoded = false;
    if (const aiTexture* t = scene->GetEmbeddedTexture(name.c_str())) {
        // In assimp a height of 0 marks a compressed picture: pcData then holds the bytes of a
        // whole picture file, and mWidth is their number, not a width in pixels.
        if (t->mHeight == 0) {
            decoded = DecodeModelPicture(reinterpret_cast<const unsigned char*>(t->pcData), t->mWidth,
                                         &m->picture, &m->pictureWidth, &m->pictureHeight);
        } else {
            m->pictureWidth = int(t->mWidth);
            m->pictureHeight = int(t->mHeight);
            m->picture.resize(size_t(t->mWidth) * t->mHeight);
            // Uncompressed texels are repacked as 0xRRGGBB; their alpha is dropped.
            for (size_t i = 0; i < m->picture.size(); ++i) {
                const aiTexel& x = t->pcData[i];
                m->picture[i] = uint32_t(x.r) << 16 | uint32_t(x.g) << 8 | x.b;
            }
            decoded = true;
        }
    } else {
        std::string portable = name;
        // Models made on Windows may name pictures with backslashes, which do not separate folders
        // elsewhere. After the change filename() finds wood.png in "art\wood.png".
        for (char& c : portable) c = c == '\\' ? '/' : c;
        std::vector<unsigned char> bytes;
        for (const fs::path& p : {folder / portable, folder / fs::path(portable).filename()}) {
            if (!ReadBytes(p, &bytes)) continue;
            decoded = DecodeModelPicture(bytes.data(), bytes.size(), &m->picture, &m->pictureWidth,
                                         &m->pictureHeight);
            // The first file that can be read settles the matter, whether it decodes or not; the
            // bare name is tried only when the full one cannot be opened.
            break;
        }
        if (bytes.empty() && !decoded) {
            warnings->push_back("material '" + m->name + "': picture '" + name +
                                "' not found: the material keeps its colour");
            m->picture.clear();
            return;
        }
    }
    if (!decoded) {
        warnings->push_back("material '" + m->name + "': picture '" + name +
                            "' is not a PNG, JPEG or BMP that decodes: the material keeps its colour");
        // BuildOutro takes an empty picture as none, which is what makes the material fall back on
        // its colour.
        m->picture.clear();
        m->pictureWidth = m->pictureHeight = 0;
    }
}

// A property that the model lacks keeps its default from Material, since a field is set only when
// assimp reports success.
Material ReadMaterial(const aiScene* scene, const aiMaterial* in, const fs::path& folder,
                      std::vector<std::string>* warnings) {
    Material m;
    aiString name;
    if (in->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) m.name = name.C_Str();
    aiColor4D c;
    if (in->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) m.diffuse = C(c);
    if (in->Get(AI_MATKEY_COLOR_AMBIENT, c) == AI_SUCCESS) m.ambient = C(c);
    if (in->Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS) m.specular = C(c);
    float opacity = 1;
    if (in->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) m.opacity = opacity;
    int twoSided = 0;
    if (in->Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) m.twoSided = twoSided != 0;
    aiString texture;
    // glTF and similar formats give their picture as the base colour, so that slot is tried where
    // the diffuse one is empty. Only the first picture of a slot is used.
    if (in->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS ||
        in->GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS) {
        ReadPicture(scene, folder, texture.C_Str(), &m, warnings);
    }
    return m;
}

// Turns the node's matrix into one key at frame 0 for each track. This rest pose stays wherever
// ReadAnimation has no keys to replace it. The quaternion is stored with w first.
void Decompose(const aiMatrix4x4& matrix, Node* node) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    matrix.Decompose(scaling, rotation, position);
    node->position = {{0, V(position)}};
    node->rotation = {{0, {rotation.w, rotation.x, rotation.y, rotation.z}}};
    node->scale = {{0, V(scaling)}};
}

// Walks the tree parent first, so a parent's index is lower than those of its children and is
// known when they are added. Nodes without meshes are kept too, because their transforms act on
// the nodes below them.
void AddNode(const aiScene* scene, const aiNode* in, int parent, Model* model,
             std::map<std::string, int>* byName, bool* skinned) {
    int index = int(model->nodes.size());
    Node node;
    node.name = in->mName.C_Str();
    node.parent = parent;
    Decompose(in->mTransformation, &node);
    model->nodes.push_back(node);
    // emplace keeps the first entry for a repeated name, so an animation channel of that name
    // moves the first such node met.
    byName->emplace(node.name, index);
    for (unsigned i = 0; i < in->mNumMeshes; ++i) {
        const aiMesh* src = scene->mMeshes[in->mMeshes[i]];
        if (!(src->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
        if (src->mNumBones > 0) *skinned = true;
        // A mesh that several nodes share is copied for each of them, because m.node can name just
        // one.
        Mesh m;
        m.name = src->mName.C_Str();
        m.material = int(src->mMaterialIndex);
        m.node = index;
        for (unsigned v = 0; v < src->mNumVertices; ++v) m.positions.push_back(V(src->mVertices[v]));
        if (src->HasTextureCoords(0)) {
            for (unsigned v = 0; v < src->mNumVertices; ++v)
                m.uv.push_back({src->mTextureCoords[0][v].x, src->mTextureCoords[0][v].y});
        }
        for (unsigned f = 0; f < src->mNumFaces; ++f) {
            // Leaves out faces without exactly three corners or with a corner past the last
            // vertex, so the faces kept stay within positions.
            const aiFace& face = src->mFaces[f];
            if (face.mNumIndices != 3 || face.mIndices[0] >= src->mNumVertices ||
                face.mIndices[1] >= src->mNumVertices || face.mIndices[2] >= src->mNumVertices)
                continue;
            m.faces.push_back({face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
        if (!m.faces.empty()) model->meshes.push_back(std::move(m));
    }
    for (unsigned i = 0; i < in->mNumChildren; ++i)
        AddNode(scene, in->mChildren[i], index, model, byName, skinned);
}

void ReadAnimation(const aiAnimation* a, const std::map<std::string, int>& byName, Model* model) {
    // A model that gives no tick rate is read at 25 ticks a second, and times become frames at 30
    // a second: 50 ticks are 2 seconds, which is frame 60.
    double perSecond = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 25.0;
    auto frame = [&](double ticks) {
        double f = ticks / perSecond * 30.0;
        // The upper bound keeps a huge time small enough to be rounded to an int later.
        return std::isfinite(f) ? float(std::clamp(f, 0.0, 1e6)) : 0.0f;
    };
    model->animationFrames = frame(a->mDuration);
    for (unsigned i = 0; i < a->mNumChannels; ++i) {
        const aiNodeAnim* ch = a->mChannels[i];
        auto found = byName.find(ch->mNodeName.C_Str());
        if (found == byName.end()) continue;
        Node& n = model->nodes[size_t(found->second)];
        // The rest pose goes only when the channel brings keys of the same kind; one with
        // rotations alone leaves position and scale as they were.
        if (ch->mNumPositionKeys > 0) n.position.clear();
        for (unsigned k = 0; k < ch->mNumPositionKeys; ++k)
            n.position.push_back({frame(ch->mPositionKeys[k].mTime), V(ch->mPositionKeys[k].mValue)});
        if (ch->mNumRotationKeys > 0) n.rotation.clear();
        for (unsigned k = 0; k < ch->mNumRotationKeys; ++k) {
            const aiQuaternion& q = ch->mRotationKeys[k].mValue;
            n.rotation.push_back(
                {frame(ch->mRotationKeys[k].mTime), {Finite(q.w), Finite(q.x), Finite(q.y), Finite(q.z)}});
        }
        if (ch->mNumScalingKeys > 0) n.scale.clear();
        for (unsigned k = 0; k < ch->mNumScalingKeys; ++k)
            n.scale.push_back({frame(ch->mScalingKeys[k].mTime), V(ch->mScalingKeys[k].mValue)});
    }
}

}  // namespace

bool ModelImportAvailable() {
    return true;
}

// *model has to come in empty, because the meshes' material numbers count from the start of its
// list. After false it may be partly filled. The scene belongs to importer and goes with it on
// return, so everything needed is copied out.
bool ImportModel(const std::string& path, int animation, Model* model, std::string* error) {
    Assimp::Importer importer;
    // Makes SortByPType delete point and line meshes; the next property makes FindDegenerates
    // delete collapsed triangles instead of turning them into points and lines.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyBool(AI_CONFIG_PP_FD_REMOVE, true);
    // With pivots preserved, assimp would split one FBX node into a chain of helper nodes.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                           aiProcess_FindDegenerates | aiProcess_FindInvalidData | aiProcess_GenUVCoords |
                           aiProcess_TransformUVCoords | aiProcess_ValidateDataStructure;
    const aiScene* scene = importer.ReadFile(path, flags);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        *error = importer.GetErrorString();
        if (error->empty()) *error = "not a model that assimp reads";
        return false;
    }
    fs::path folder = fs::path(path).parent_path();
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        model->materials.push_back(ReadMaterial(scene, scene->mMaterials[i], folder, &model->warnings));
    // BuildOutro clamps material numbers to the size of this list, which needs at least one entry.
    if (model->materials.empty()) model->materials.push_back(Material{});
    std::map<std::string, int> byName;
    bool skinned = false;
    AddNode(scene, scene->mRootNode, -1, model, &byName, &skinned);
    if (model->meshes.empty()) {
        *error = "has no triangles";
        return false;
    }
    if (skinned)
        model->warnings.push_back("skinned meshes stay in their rest pose: the outro moves whole nodes only");
    if (animation >= 0 && unsigned(animation) >= scene->mNumAnimations) {
        *error = "has " + std::to_string(scene->mNumAnimations) + " animation(s): there is no animation " +
                 std::to_string(animation);
        return false;
    }
    // Where the model has no animation the value stays negative and the next test passes it by, so
    // the import still succeeds with a still model.
    if (animation == kFirstAnimationIfAny && scene->mNumAnimations > 0) animation = 0;
    if (animation >= 0) ReadAnimation(scene->mAnimations[animation], byName, model);
    return true;
}

}  // namespace outro
