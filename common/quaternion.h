// Quaternions as four floats (x, y, z, w); an axis-angle as four floats
// (axis x, y, z, angle in radians).
#pragma once

// (axis * sin(angle / 2), cos(angle / 2)); the axis is taken as given.
void QuatFromAxisAngle(const float axisAngle[4], float quat[4]);

// Rotation matrix of a unit quaternion in the float-matrix layout, translation
// zero. quirk: the elements are those of the column-vector form, so with the
// game's row vectors the matrix turns the opposite way to MatRotateF of the
// same axis and angle (it is that matrix's transpose).
void QuatToMatrix(const float quat[4], float mf[16]);
