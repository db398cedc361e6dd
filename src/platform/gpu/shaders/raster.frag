uniform sampler2D qel_texture;

in vec2 fragment_uv;
flat in vec4 tint;

out vec4 pixel;  // straight alpha

void main() {
  pixel = texture(qel_texture, fragment_uv + displacement(fragment_uv)) * tint;
}
