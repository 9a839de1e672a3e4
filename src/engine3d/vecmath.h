// Vectors and matrices of the 3D engine.
#pragma once

// Three 32-bit floats.
struct pdVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// 16 floats row by row, element [r][c] at index 4r + c. Points are row vectors multiplied
// on the left, p' = (x, y, z, 1) x M; the translation is in row 3.
struct pdMatrix {
    float m[16] = {};

    float& at(int r, int c) { return m[4 * r + c]; }
    float at(int r, int c) const { return m[4 * r + c]; }
};

// A texture coordinate pair in texture units: u across the width, v down the height.
struct pdUV {
    float u = 0.0f;
    float v = 0.0f;
};
