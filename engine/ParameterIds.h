#pragma once

#include "engine/ParameterList.h"

// The parameter ids as named constants: ids::pitchRatio is "pitch_ratio".
namespace orrelin::ids
{
#define ORRELIN_ID_CONSTANT(name, id, ...) inline constexpr const char* name = id;
ORRELIN_PARAMETERS (ORRELIN_ID_CONSTANT, ORRELIN_ID_CONSTANT, ORRELIN_ID_CONSTANT, ORRELIN_ID_CONSTANT,
                    ORRELIN_ID_CONSTANT)
#undef ORRELIN_ID_CONSTANT
} // namespace orrelin::ids
