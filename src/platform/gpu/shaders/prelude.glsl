#version 330 core
// Stands before every shader.

layout(std140) uniform RasterUniforms {
  vec4 params;       // the wave's phase, then its amplitudes along x and y
  vec4 transform_x;  // from the unit quad to clip space
  vec4 transform_y;
};

// About sin(2 pi (c + phase)). This is the compositor's polynomial (gfx/wave.h), so that both
// presenters bend a picture alike.
vec2 wave(vec2 c, float phase) {
  vec2 cycles = (c * 512.0 + phase * 512.0) * 0.0019531245343387127 + 0.25;
  vec2 angle = fract(cycles) * 6.2831854820251465 - 3.1415927410125732;
  vec2 s = angle * angle;
  vec2 value = s * -2.5239850742764247e-7 + 2.476090048730839e-5;
  value = s * value - 0.001388839678838849;
  value = s * value + 0.04166664183139801;
  value = s * value - 0.5;
  return s * value + 1.0;
}

// Each axis is displaced by the wave of the other.
vec2 displacement(vec2 c) {
  return wave(c.yx, params.x) * params.yz * 0.1;
}
