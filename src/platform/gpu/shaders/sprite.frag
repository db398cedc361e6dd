uniform sampler2D sprite_texture;

in vec2 fragment_uv;
flat in vec4 tint;

out vec4 pixel;  // straight alpha

void main() {
  pixel = texture(sprite_texture, fragment_uv) * tint;
}
