// Every table of system calls. Each is defined beside its handlers; the dispatcher builds its
// routes from the list at the end.
#pragma once

#include "calls/call.h"

namespace tova {

// The script and the system.
extern const CallTable kWaitCalls;
extern const CallTable kThreadCalls;
extern const CallTable kMessageCalls;
extern const CallTable kRandomCalls;
extern const CallTable kStringCalls;
extern const CallTable kFileCalls;
extern const CallTable kProfileCalls;
extern const CallTable kHostCalls;
extern const CallTable kProcessCalls;
extern const CallTable kSystemCalls;
extern const CallTable kWindowCalls;
extern const CallTable kDebugWindowCalls;

// Sprites, actions and effects.
extern const CallTable kSpriteImageCalls;
extern const CallTable kFaceCalls;
extern const CallTable kDrawnSpriteCalls;
extern const CallTable kSpriteGeometryCalls;
extern const CallTable kSpritePropertyCalls;
extern const CallTable kSpriteSurfaceCalls;
extern const CallTable kSpriteAnimationCalls;
extern const CallTable kSpriteTransitionCalls;
extern const CallTable kSpriteLinkCalls;
extern const CallTable kActionCalls;
extern const CallTable kScreenEffectCalls;
extern const CallTable kFxCalls;
extern const CallTable kRunFxCalls;
extern const CallTable kRunCalls;

// Text and tips.
extern const CallTable kTextCalls;
extern const CallTable kTipsCalls;
extern const CallTable kFontCalls;

// Input, buttons, selections and the history.
extern const CallTable kInputCalls;
extern const CallTable kButtonCalls;
extern const CallTable kButtonLookCalls;
extern const CallTable kButtonExtensionCalls;
extern const CallTable kSliderCalls;
extern const CallTable kSystemButtonCalls;
extern const CallTable kSelectCalls;
extern const CallTable kHistoryCalls;
extern const CallTable kHistoryIconCalls;

// Sound.
extern const CallTable kMusicCalls;
extern const CallTable kSoundEffectCalls;
extern const CallTable kChannelCalls;
extern const CallTable kVoiceCalls;
extern const CallTable kTextVoiceCalls;

// Movies.
extern const CallTable kMovieCalls;

// Saving.
extern const CallTable kSaveSlotCalls;
extern const CallTable kSavepointCalls;
extern const CallTable kSaveScreenCalls;
extern const CallTable kWindowTextCalls;
extern const CallTable kCheckpointCalls;

inline constexpr std::initializer_list<const CallTable*> kCallTables = {
    // The script and the system.
    &kWaitCalls,
    &kThreadCalls,
    &kMessageCalls,
    &kRandomCalls,
    &kStringCalls,
    &kFileCalls,
    &kProfileCalls,
    &kHostCalls,
    &kProcessCalls,
    &kSystemCalls,
    &kWindowCalls,
    &kDebugWindowCalls,

    // Sprites, actions and effects.
    &kSpriteImageCalls,
    &kFaceCalls,
    &kDrawnSpriteCalls,
    &kSpriteGeometryCalls,
    &kSpritePropertyCalls,
    &kSpriteSurfaceCalls,
    &kSpriteAnimationCalls,
    &kSpriteTransitionCalls,
    &kSpriteLinkCalls,
    &kActionCalls,
    &kScreenEffectCalls,
    &kFxCalls,
    &kRunFxCalls,
    &kRunCalls,

    // Text and tips.
    &kTextCalls,
    &kTipsCalls,
    &kFontCalls,

    // Input, buttons, selections and the history.
    &kInputCalls,
    &kButtonCalls,
    &kButtonLookCalls,
    &kButtonExtensionCalls,
    &kSliderCalls,
    &kSystemButtonCalls,
    &kSelectCalls,
    &kHistoryCalls,
    &kHistoryIconCalls,

    // Sound.
    &kMusicCalls,
    &kSoundEffectCalls,
    &kChannelCalls,
    &kVoiceCalls,
    &kTextVoiceCalls,

    // Movies.
    &kMovieCalls,

    // Saving.
    &kSaveSlotCalls,
    &kSavepointCalls,
    &kSaveScreenCalls,
    &kWindowTextCalls,
    &kCheckpointCalls,
};

}  // namespace tova
