#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarScripts/ScriptObjectReference.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        // Script values as tagged, 4-byte-aligned records. User objects cross as raw pointers, so bytes are
        // read only in the process that wrote them; a function record is loaded only when this process wrote
        // those exact bytes.
        class QV_SCRIPTS_API LuaSerializer
        {
        public:
            // Empty for a value of a kind that cannot cross, for an empty reference and for a cyclic table.
            static qvMemory::Buffer write(lua_State* state, const ScriptObjectReference& value, bool forwardOwnership);
            // Empty for bytes that are not a record of the writer.
            static ScriptObjectReference read(lua_State* state, const qvMemory::BufferView<unsigned char>& bytes);

            // An owned object was destroyed: its pointer no longer stands for a written object.
            static void forgetObject(void* object);

            // Deepest table nesting written or read.
            static constexpr int MAX_DEPTH = 128;
        };
    }
}
