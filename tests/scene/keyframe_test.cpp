/*
 * Checks the animation code from single tracks up to whole scenes. A vector track is linked, set
 * up and then evaluated at a frame; a rotation track is first built from axis and angle keys. The
 * last tests write a small 3DS file in memory, load it and check the node matrices, the camera
 * target and the morphed vertices. File axes and engine axes differ, with the file's z being the
 * engine's y, so expected values are often swapped against the input.
 */
#include "scene/keyframe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/tds_writer.h"

namespace {

// Vector values occupy places 1 to 3. Place 0 is left alone, as it holds the angle in rotation
// keys.
p3dsKey VKey(int frame, float x, float y = 0, float z = 0) {
    p3dsKey k;
    k.frame = frame;
    k.value[1] = x;
    k.value[2] = y;
    k.value[3] = z;
    return k;
}

p3dsTrack VectorTrack(std::vector<p3dsKey> keys, int mode = P3DS_TRACK_PLAIN) {
    p3dsTrack t;
    t.keys = std::move(keys);
    t.mode = mode;
    // Repeat and loop modes wrap at this frame; an empty track gets 0. Linking and set-up follow,
    // because evaluation needs the tangents they prepare.
    t.lastKeyFrame = t.keys.empty() ? 0 : t.keys.back().frame;
    linkTrack(t);
    setupTrack(t);
    return t;
}

float X(p3dsTrack& t, float f) {
    // The unlikely start value shows when the evaluation leaves the output untouched.
    float out[3] = {-99, -99, -99};
    evalVectorTrack(t, f, out);
    return out[0];
}

float AngleAbout(const float q[4]) {
    // With q[0] as the cosine of half the angle and the other three as the axis times its sine, a
    // quarter turn has 0.707 in both places, and 2 * atan2(0.707, 0.707) gives 90 degrees.
    return 2.0f * std::atan2(std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]), q[0]);
}

}  // namespace

TEST(Ease, Values) {
    // Without easing t comes back unchanged. With 0.5 at both ends the first half is a parabola, 2
    // * t * t, so 0.25 gives 0.125 and the middle stays at 0.5. The ends 0 and 1 are kept for
    // uneven easing too.
    struct Case {
        float t, from, to, expected;
    } cases[] = {
        {0.3f, 0, 0, 0.3f},
        {0.25f, 0.5f, 0.5f, 0.125f},
        {0.5f, 0.5f, 0.5f, 0.5f},
        {1.0f, 0.3f, 0, 1.0f},
        {0.0f, 0.3f, 0.2f, 0.0f},
        // 1 and 1 sum to 2: scaled to 0.5 and 0.5
        {0.25f, 1.0f, 1.0f, 0.125f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ease3ds(c.t, c.from, c.to), c.expected, 1e-6) << c.t << " " << c.from;
}

TEST(VectorTrack, TwoKeyMidPointAndEnds) {
    auto t = VectorTrack({VKey(0, 0, 10), VKey(10, 4, 20)});
    // Half-way between the keys, x is (0 + 4) / 2 = 2 and y is (10 + 20) / 2 = 15.
    EXPECT_FLOAT_EQ(X(t, 5), 2.0f);
    float out[3];
    evalVectorTrack(t, 5, out);
    EXPECT_FLOAT_EQ(out[1], 15.0f);
    EXPECT_FLOAT_EQ(X(t, 0), 0.0f);
    EXPECT_FLOAT_EQ(X(t, 30), 4.0f);    // after the last key
    EXPECT_FLOAT_EQ(X(t, -1), -99.0f);  // untouched
}

TEST(VectorTrack, EmptyAndSingle) {
    auto empty = VectorTrack({});
    // An empty track writes zeros, unlike a frame before the first key of a longer track, which
    // writes nothing.
    EXPECT_FLOAT_EQ(X(empty, 3), 0.0f);
    auto one = VectorTrack({VKey(5, 7)});
    // A single key holds for every frame, even for frame 0, which lies before the key's own frame
    // 5.
    EXPECT_FLOAT_EQ(X(one, 0), 7.0f);
    EXPECT_FLOAT_EQ(X(one, 50), 7.0f);
}

TEST(VectorTrack, InnerKeyFrameGivesItsValue) {
    auto t = VectorTrack({VKey(0, 0), VKey(10, 5), VKey(30, -2), VKey(40, 1)});
    EXPECT_NEAR(X(t, 10), 5.0f, 1e-5);
    EXPECT_NEAR(X(t, 30), -2.0f, 1e-5);
    // The current-key cache: going backwards restarts the walk.
    EXPECT_NEAR(X(t, 10), 5.0f, 1e-5);
}

TEST(VectorTrack, RepeatAndLoopWrapAtLastKeyFrame) {
    for (int mode : {P3DS_TRACK_REPEAT, P3DS_TRACK_LOOP}) {
        auto t = VectorTrack({VKey(0, 0), VKey(10, 3), VKey(20, 1), VKey(30, 0)}, mode);
        float at5 = X(t, 5);
        // 35 is one round of 30 plus 5, and 65 is two rounds plus 5, so both must give the value
        // at 5.
        EXPECT_NEAR(X(t, 35), at5, 1e-5) << mode;
        EXPECT_NEAR(X(t, 65), at5, 1e-5) << mode;
    }
    auto plain = VectorTrack({VKey(0, 0), VKey(10, 3), VKey(20, 1), VKey(30, 0)});
    // Without wrapping, a frame past the end holds the last key, whose value is 0.
    EXPECT_FLOAT_EQ(X(plain, 35), 0.0f);
}

TEST(VectorTrack, DegenerateFramesHoldTheEarlierKey) {
    // Both keys share a frame, so the span between them is 0 and dividing by it would give a value
    // that isn't finite.
    auto equal = VectorTrack({VKey(10, 1), VKey(10, 2)});
    EXPECT_TRUE(std::isfinite(X(equal, 10)));
    EXPECT_FLOAT_EQ(X(equal, 10), 1.0f);
    auto three = VectorTrack({VKey(0, 1), VKey(0, 2), VKey(0, 3)});
    EXPECT_TRUE(std::isfinite(three.keys[0].out[1]));
    EXPECT_TRUE(std::isfinite(X(three, 0)));
    // Here the last key frame is 0, so there is no length to wrap by, and frame 12 must still give
    // a usable number.
    auto zeroLoop = VectorTrack({VKey(0, 4), VKey(0, 5)}, P3DS_TRACK_LOOP);
    EXPECT_TRUE(std::isfinite(X(zeroLoop, 12)));
}

TEST(VectorTrack, ThreeKeyTangentsFollowTheSplineRules) {
    auto t = VectorTrack({VKey(0, 0), VKey(10, 10), VKey(20, 20)});
    // A straight line stays straight: tangents equal the key spacing.
    EXPECT_NEAR(t.keys[1].in[1], 10.0f, 1e-5);
    EXPECT_NEAR(t.keys[1].out[1], 10.0f, 1e-5);
    EXPECT_NEAR(t.keys[0].out[1], 10.0f, 1e-5);
    EXPECT_NEAR(t.keys[2].in[1], 10.0f, 1e-5);
    EXPECT_NEAR(X(t, 15), 15.0f, 1e-4);
}

TEST(RotationTrack, FullTurnBetweenTwoKeys) {
    p3dsTrack t;
    p3dsKey a, b;
    a.frame = 0;
    a.value[3] = 1;  // axis z in file axes
    b.frame = 40;
    // A full turn has the same orientation at both ends, so blending the two keys directly would
    // show no movement.
    b.value[0] = 2.0f * 3.14159265f;
    b.value[3] = 1;
    buildRotationKeys(t, {a, b});
    setupRotTrack(t);
    // The extra key at frame 20, half of 40, splits the turn in two so that its course is kept.
    ASSERT_EQ(t.keyCount, 3);
    EXPECT_EQ(t.keys[1].frame, 20);
    float q[4];
    evalRotationTrack(t, 10, q);
    // A quarter of the way, frame 10 of 40, is 90 degrees.
    EXPECT_NEAR(AngleAbout(q), 3.14159265f / 2.0f, 0.05f);
    evalRotationTrack(t, 20, q);
    // The absolute value is used because q and -q describe the same rotation.
    EXPECT_NEAR(std::fabs(q[0]), 0.0f, 0.01f);  // half a turn
    evalRotationTrack(t, 40, q);
    EXPECT_NEAR(std::fabs(q[0]), 1.0f, 0.01f);  // back where it started
    // File z is the engine's y.
    evalRotationTrack(t, 10, q);
    // For a quarter turn this part is about 0.707, so 0.5 tells the y axis clearly from the
    // others.
    EXPECT_GT(std::fabs(q[2]), 0.5f);
}

TEST(RotationTrack, EmptyIsIdentity) {
    p3dsTrack t;
    // Values that are no rotation at all, so the identity below must come from the call.
    float q[4] = {5, 5, 5, 5};
    evalRotationTrack(t, 3, q);
    float m[9];
    quaternionMatrix(q, m);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m[i], identity[i]);
}

TEST(ViewMatrix, LooksAlongPlusZAndKeepsMatrixWhenTooClose) {
    p3dsCamera c;
    c.position[0] = 3;
    c.position[2] = -10;
    c.target[0] = 3;
    c.target[1] = 0;
    c.target[2] = 0;
    ASSERT_TRUE(viewMatrix3ds(c));
    // The target lands on the +z axis, 10 units away.
    const float* m = c.viewMatrix;
    // A point is a row vector here: entries 0 to 8 are the three rows of the rotation, and 9 to 11
    // are added as the translation.
    float t[3];
    for (int col = 0; col < 3; ++col)
        t[col] = c.target[0] * m[col] + c.target[1] * m[3 + col] + c.target[2] * m[6 + col] + m[9 + col];
    EXPECT_NEAR(t[0], 0, 1e-4);
    EXPECT_NEAR(t[1], 0, 1e-4);
    EXPECT_NEAR(t[2], 10, 1e-4);
    float saved[12];
    std::copy(m, m + 12, saved);
    c.position[2] = -0.5f;  // closer than 1 unit
    // The distance is now 0.5, under the limit of 1 unit. The call reports failure and must leave
    // the previous matrix as it was.
    EXPECT_FALSE(viewMatrix3ds(c));
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(c.viewMatrix[i], saved[i]);
}

TEST(Eval3ds, ChildMatrixAndNegatedTargetY) {
    using namespace tds;
    MeshDesc parent, child;
    parent.name = "p";
    child.name = "c";
    for (auto* m : {&parent, &child}) {
        m->points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m->faces = {{0, 1, 2, 7}};
    }
    NodeDesc np;
    np.name = "p";
    // 90 degrees about the file's z axis (the engine's y), and a scale of 2.
    np.tracks.push_back(Track(ROT_TRACK_TAG, {VecKey(0, {1.5707963f, 0, 0, 1})}));
    np.tracks.push_back(Track(SCL_TRACK_TAG, {VecKey(0, {2, 2, 2})}));
    np.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {1, 2, 3})}));
    NodeDesc nc;
    nc.name = "c";
    // Parents are given by their place in the node list, so 0 is the node "p".
    nc.parent = 0;
    nc.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {1, 0, 0})}));
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "cam";
    NodeDesc tgt;
    tgt.id = TARGET_NODE_TAG;
    // The target shares its name with the camera node; the two are told apart by their id.
    tgt.name = "cam";
    tgt.parent = 0;
    tgt.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 4})}));
    std::vector<Chunk> kf = {Node(np), Node(nc), Node(cam), Node(tgt)};
    auto bytes = File({Mesh(parent), Mesh(child), Camera("cam", {}, {}, 0, 35)}, &kf);
    p3DS s;
    // Loading already evaluates the nodes, so the matrices can be read without a call to eval3ds.
    ASSERT_TRUE(load3ds(s, bytes.data(), bytes.size(), "h"));
    const float* P = s.meshes[0].nodeMatrix;
    const float* C = s.meshes[1].nodeMatrix;
    // The child's own matrix: no rotation or scale, and a move of 1 along x. It must be the left
    // factor, since points are row vectors and go through the child before the parent.
    float local[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    float expected[12];
    multiplyMatrix12(local, P, expected);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(C[i], expected[i], 1e-5) << i;
    // The parent's matrix: scale 2 and translation (1, 3, 2) in engine axes.
    EXPECT_NEAR(P[9], 1, 1e-6);
    EXPECT_NEAR(P[10], 3, 1e-6);
    // Rotation doesn't change the length of a row, so the length shows the scale alone.
    EXPECT_NEAR(std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]), 2.0f, 1e-5);
    // Target (0, 4, 0) in engine axes, y negated before the parent's matrix.
    float t[3] = {0, -4, 0};
    float want[3];
    for (int col = 0; col < 3; ++col)
        want[col] = t[0] * P[col] + t[1] * P[3 + col] + t[2] * P[6 + col] + P[9 + col];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.cameras[0].target[k], want[k], 1e-5);
}

TEST(Morph3ds, BlendsAndStaysInsideSmallerMeshes) {
    using namespace tds;
    MeshDesc a, b, small;
    a.name = "a";
    a.points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    a.faces = {{0, 1, 2, 7}, {1, 3, 2, 7}};
    b = a;
    b.name = "b";
    for (auto& p : b.points) p.z = 4;  // engine y 4
    small.name = "s";
    small.points = {{0, 0, 8}, {1, 0, 8}, {0, 1, 8}};
    small.faces = {{0, 1, 2, 7}};
    NodeDesc na;
    na.name = "a";
    na.tracks.push_back(
        Track(MORPH_TRACK_TAG, {NameKey(0, "a"), NameKey(10, "b"), NameKey(20, "s"), NameKey(30, "none")}));
    std::vector<Chunk> kf = {KfSeg(0, 30), Node(na)};
    auto bytes = File({Mesh(a), Mesh(b), Mesh(small)}, &kf);
    p3DS s;
    ASSERT_TRUE(load3ds(s, bytes.data(), bytes.size(), "m"));
    p3dsMesh& m = s.meshes[0];
    // Evaluation picks the two meshes and the factor for the frame, and morph3ds then fills the
    // morphed vertices, so the calls belong in this order.
    eval3ds(s, 5);
    morph3ds(s);
    EXPECT_TRUE(m.flags & P3DS_MESH_MORPHING);
    EXPECT_EQ(m.morphSource, &s.meshes[0]);
    EXPECT_EQ(m.morphTarget, &s.meshes[1]);
    // Frame 5 is half-way from "a" at height 0 to "b" at height 4.
    EXPECT_NEAR(m.vertices[3].morphed[1], 2.0f, 1e-5);
    eval3ds(s, 15);
    morph3ds(s);  // the target has 3 vertices and 1 face: the rest stay the mesh's own
    // Frame 15 is half-way from "b" at height 4 to "s" at height 8. Vertex 3 has no partner in
    // "s", so the blend must not read past that mesh's three vertices.
    EXPECT_NEAR(m.vertices[0].morphed[1], 6.0f, 1e-5);
    EXPECT_NEAR(m.vertices[3].morphed[1], 2.0f, 1e-5);
    eval3ds(s, 40);
    morph3ds(s);  // after a key whose mesh is unknown
    // An unknown mesh name leaves no target, and the vertices must still be finite numbers.
    EXPECT_EQ(m.morphTarget, nullptr);
    EXPECT_FLOAT_EQ(m.morphFactor, 1.0f);
    for (int j = 0; j < m.vertexCount; ++j) EXPECT_TRUE(std::isfinite(m.vertices[j].morphed[1]));
}
