#pragma once
// Reading the shared record together with the groups a type adds after it, as one
// record: the whole text is checked on a copy of the reader first, so that a bad group
// at the end refuses the record before the shared part has changed the object, fetched
// its mesh or made anything.

#include <string>

#include "engine/sys/token_reader.h"
#include "world/objects/object_record.h"
#include "world/objects/scene_object.h"

namespace world {

// `readExtras(reader, error)` reads the type's own groups into the caller's values and
// says whether they were all there; it runs on the copy first and, when everything
// passed, once more on `in` after the shared record has been applied.
template <typename ReadExtras>
[[nodiscard]] Status readRecordWithExtras(SceneObject& object, sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error, ReadExtras readExtras) {
    sys::TokenReader probe = in;
    BaseRecord scratch;
    if (!readBaseRecord(probe, scratch, error) || !readExtras(probe, error)) {
        return E_FAIL;
    }
    const Status status = object.SceneObject::readObjectRecord(in, sceneServices, error);
    if (failed(status)) {
        return status;
    }
    return readExtras(in, error) ? S_OK : E_FAIL;
}

}  // namespace world
