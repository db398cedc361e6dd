layout(location = 0) in vec2 position;  // a corner of the unit quad
layout(location = 1) in vec2 tex_coord;
layout(location = 2) in vec4 color;

out vec2 fragment_uv;
flat out vec4 tint;

void main() {
  vec3 displaced = vec3(position + displacement(position * 0.5), 1.0);
  gl_Position = vec4(dot(transform_x.xyz, displaced), dot(transform_y.xyz, displaced), 0.0, 1.0);
  fragment_uv = tex_coord;
  tint = color;
}
