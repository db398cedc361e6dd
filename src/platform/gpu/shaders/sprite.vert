layout(location = 0) in vec2 position;  // in clip space
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;

out vec2 fragment_uv;
flat out vec4 tint;

void main() {
  gl_Position = vec4(position, 0.0, 1.0);
  fragment_uv = uv;
  tint = color;
}
