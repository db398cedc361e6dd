// The system group's calls that load fonts and choose the script's own style.
#include "base/log.h"
#include "calls/call_tables.h"
#include "codec/image/decode_image.h"
#include "ui/message/font_loading.h"

namespace tova {
namespace {

// Loads and unloads fonts, sets the style and picks the text language. load_font wraps the two
// loaders, load_native and load_extended, and turns a failure into a warning, so the script goes
// on either way. Loading and unloading throw the text layout away, while a change of face or
// language does so only if something really changed. The calls for colour, size and effect just
// write the font registry, from which the getters read.
Result<> load_native(World& world, const std::string& name) {
  Asset asset = TOVA_TRY(world.resolver.resolve_asset_name(name, kNativeFontSuffixes));
  return parse_native_font(world.runtime.fonts, name, std::move(asset.bytes),
                           world.resolver.encoding());
}

// The old extended font and its wait mark go before the new asset is looked up, so a name that
// cannot be resolved leaves neither behind. wait_mark_attempted is set ahead of the steps that can
// fail and stays true after a failure.
Result<> load_extended(World& world, const std::string& name) {
  TextLayer& text = world.runtime.text;
  text.wait_mark_sheet.reset();
  text.wait_mark_attempted = true;
  clear_extended_font(world.runtime.fonts);
  const Asset asset =
      TOVA_TRY(world.resolver.resolve_asset_name(name, kExtendedFontSuffixes, largest_image_file));
  // The same bytes are read twice, here as a font and below as an image. They must therefore not
  // be moved into the parser, as load_native does with its own. If only the image fails,
  // wait_mark_sheet stays empty.
  TOVA_TRY(parse_extended_font(world.runtime.fonts, asset.bytes));
  text.wait_mark_sheet = TOVA_TRY(decode_image(asset.bytes));
  return {};
}

template <Result<> (*Load)(World&, const std::string&)>
ExtcallOutcome load_font(CallContext& call, Args<1> operand) {
  const std::string name = call.resource_name(operand[0]);
  if (const auto loaded = Load(call.world, name); !loaded) {
    TOVA_WARN("qel_vm::runtime::font_resource", "[trace-font] font resource {} failed: {}", name,
              loaded.error());
  }
  // This runs after a failed load as well, because load_extended may already have cleared the font
  // that the layout was made with.
  call.runtime.text.invalidate_layout();
  return Value{1};
}

ExtcallOutcome unload_font(CallContext& call) {
  unload_fonts(call.runtime.fonts);
  call.runtime.text.invalidate_layout();
  return Value{1};
}

// Does nothing unless the registry has several faces. The path is compared before loading, so the
// face in use is not loaded again, and a face that fails to load leaves the layout alone.
void switch_text_source(Runtime& runtime, FaceStyle style) {
  FontRegistry& fonts = runtime.fonts;
  if (!fonts.several_faces) return;
  const auto face = choose_fallback_face(fonts.font_candidates, runtime.text_language, style);
  if (face != fonts.external_face_path && load_external_font(fonts, face)) {
    runtime.text.invalidate_layout();
  }
}

// Despite its name, this sets the font type; without a value it does nothing.
ExtcallOutcome set_language(CallContext& call) {
  const auto type = call.pop_one();
  if (!type) return Value{1};
  set_font_type(call.runtime.fonts, *type);
  // Type 1 asks for a sans face, and 0 or any negative type for a serif one. From 2 up the type is
  // stored but the face stays.
  if (*type < 2) switch_text_source(call.runtime, *type == 1 ? FaceStyle::Sans : FaceStyle::Serif);
  return Value{1};
}

void apply_language(Runtime& runtime, TextLanguage language) {
  // The exchange gives back the former language, so choosing the same one again costs no new
  // layout.
  if (std::exchange(runtime.text_language, language) != language) runtime.text.invalidate_layout();
}

// A second call of the same name. There is no way back to Japanese.
ExtcallOutcome set_text_language(CallContext& call, Args<1> args) {
  const auto [field] = args;
  // Any value but 1 and 2 is ignored, including the 0 that this call's row gives to pops_or.
  if (field != 1 && field != 2) return Value{1};
  const TextLanguage language = field == 1 ? TextLanguage::Cn : TextLanguage::Tc;
  TOVA_TRACE("[trace-text] set_language field={} -> {}", field, language_name(language));
  apply_language(call.runtime, language);
  return Value{1};
}

// Without both colours this keeps those that were set.
ExtcallOutcome set_font_color(CallContext& call) {
  // The pair goes into the font registry's style. The text layer has colours of its own, which
  // text_init copies from here.
  if (const auto colours = call.pop<2>()) {
    call.runtime.fonts.style.text_colour = (*colours)[0];
    call.runtime.fonts.style.effect_colour = (*colours)[1];
  }
  return Value{1};
}

// These two keep their setting when there is no value.
ExtcallOutcome set_font_size(CallContext& call) {
  u16& size = call.runtime.fonts.style.size;
  // Answers the size that held before the call, not 1. Without an operand the size is exchanged
  // with itself, which makes the call a plain read. The cast keeps the low 16 bits.
  return Value{std::exchange(size, static_cast<u16>(call.pop_one().value_or(size)))};
}

ExtcallOutcome set_font_effect(CallContext& call) {
  u16& effect = call.runtime.fonts.effect;
  // The lower bound comes before the cast, which would otherwise turn -1 into 65535.
  effect = static_cast<u16>(std::max(call.pop_one().value_or(effect), 0));
  return Value{1};
}

ExtcallOutcome get_font_size(CallContext& call) { return Value{call.runtime.fonts.style.size}; }
ExtcallOutcome get_font_type(CallContext& call) { return Value{call.runtime.fonts.font_type}; }
ExtcallOutcome get_font_effect(CallContext& call) { return Value{call.runtime.fonts.effect}; }
ExtcallOutcome get_font_color(CallContext& call) {
  return Value{call.runtime.fonts.style.text_colour};
}

// The name set_language stands twice: number 17 sets the font type and number 60 the text
// language.
constexpr Call kRows[] = {
    {15, "load_font", pops_or<load_font<load_native>, kEmptyString>},
    {16, "unload_font", unload_font},
    {17, "set_language", takes_itself<1, set_language>},
    {19, "set_font_color", takes_itself<2, set_font_color>},
    {20, "load_font_ex", pops_or<load_font<load_extended>, kEmptyString>},
    {27, "set_font_size", takes_itself<1, set_font_size>},
    {28, "get_font_size", get_font_size},
    {29, "get_font_type", get_font_type},
    {30, "set_font_effect", takes_itself<1, set_font_effect>},
    {31, "get_font_effect", get_font_effect},
    {55, "get_font_color", get_font_color},
    {60, "set_language", pops_or<set_text_language, 0>},
};

}  // namespace

const CallTable kFontCalls = table_of<call_group::kSystem, kRows>;

}  // namespace tova
