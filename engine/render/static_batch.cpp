/*
 * Puts `chunk`, the one setting of a static batch, in the field table with its help text.
 */
#include "engine/render/static_batch.h"

#include "engine/scene/field_traits.h"

namespace engine {

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(StaticBatch, t) {
    TRIFORM_FIELDS(t, StaticBatch, chunk);
    t.Help("chunk", "metres along a side of the area one merged run covers");
}

}  // namespace engine
