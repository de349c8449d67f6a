#pragma once

// The parameter ids. Saved states and host sessions refer to these strings:
// never rename or reuse one.
namespace orrelin::ids
{
inline constexpr const char* masterClockSync = "master_clock_sync";
inline constexpr const char* syncSubdiv = "sync_subdiv";
inline constexpr const char* inputTrimDb = "input_trim_db";
inline constexpr const char* drive = "drive";
inline constexpr const char* driveRand = "drive_rand";
inline constexpr const char* satFlavor = "sat_flavor";
inline constexpr const char* autoGain = "auto_gain";
inline constexpr const char* pitchRatio = "pitch_ratio";
inline constexpr const char* pitchRand = "pitch_rand";
inline constexpr const char* fineDetune = "fine_detune";
inline constexpr const char* semitoneSnap = "semitone_snap";
inline constexpr const char* detuneSpread = "detune_spread";
inline constexpr const char* spliceSpanMs = "splice_span_ms";
inline constexpr const char* spliceSpanRand = "splice_span_rand";
inline constexpr const char* spliceWindowMs = "splice_window_ms";
inline constexpr const char* interpolationCubic = "interpolation_cubic";
inline constexpr const char* lcDrift = "lc_drift";
inline constexpr const char* fmRateHz = "fm_rate_hz";
inline constexpr const char* fmDepth = "fm_depth";
inline constexpr const char* envSens = "env_sens";
inline constexpr const char* envSpeed = "env_speed";
inline constexpr const char* envToPitch = "env_to_pitch";
inline constexpr const char* envToMod = "env_to_mod";
inline constexpr const char* envModDest = "env_mod_dest";
inline constexpr const char* driftSpeed = "drift_speed";
inline constexpr const char* delay1Ms = "delay1_ms";
inline constexpr const char* delay1Rand = "delay1_rand";
inline constexpr const char* delay2Ms = "delay2_ms";
inline constexpr const char* delay2Rand = "delay2_rand";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* feedbackRand = "feedback_rand";
inline constexpr const char* fbDampHz = "fb_damp_hz";
inline constexpr const char* fbDampRand = "fb_damp_rand";
inline constexpr const char* fbCrossX = "fb_cross_x";
inline constexpr const char* fbBreatheOn = "fb_breathe_on";
inline constexpr const char* fbBreatheDepth = "fb_breathe_depth";
inline constexpr const char* dryWet = "dry_wet";
inline constexpr const char* outputLevelDb = "output_level_db";
} // namespace orrelin::ids
