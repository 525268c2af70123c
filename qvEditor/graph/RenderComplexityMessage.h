#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // Switches an entity between its simple description (slot 0, LOD 0) and its full one. Either way the
    // entity keeps one slot of one LOD, from its former slot 0, LOD 0; without such a LOD nothing changes and
    // the reply describes nothing.
    class SetEntityRenderComplexityMessage : public RequestReplyMessage<SetEntityRenderComplexityMessage>
    {
    public:
        SetEntityRenderComplexityMessage(int32_t id, bool simple) : m_id(id), m_simple(simple) {}

        std::unique_ptr<SetEntityRenderComplexityMessage> answer();
        void onReply();

        bool isSimple() const { return m_simple; }
        const SimpleRenderUiData* getSimpleDescription() const { return m_simpleDescription.get(); }
        const RenderGroupsUiData* getRenderGroups() const { return m_renderGroups.get(); }

    private:
        int32_t m_id;
        bool m_simple;
        // The reply's, one of the two.
        std::unique_ptr<SimpleRenderUiData> m_simpleDescription;
        std::unique_ptr<RenderGroupsUiData> m_renderGroups;
    };
}
