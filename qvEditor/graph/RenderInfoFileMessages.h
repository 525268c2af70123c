#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // Render-info files (".qvri") hold the JSON text of one entity's render info. Paths come absolute from the
    // panel's file dialog and are used as given.

    // Replaces the render info of the entity of the id with the file's; a file that is missing or does not
    // parse changes nothing and is reported. Every mesh and visible shader the file names is announced to
    // the resource panels (created empty when no resource had its name). The reply carries the new render
    // groups to the element, whose simple description, when it has one, stays.
    class LoadRenderInfoDeclMessage : public RequestReplyMessage<LoadRenderInfoDeclMessage>
    {
    public:
        LoadRenderInfoDeclMessage(const qvMemory::StringView& path, int32_t id) : m_path(path), m_id(id) {}
        LoadRenderInfoDeclMessage(const qvMemory::StringView& path, int32_t id,
                                  std::unique_ptr<RenderGroupsUiData> renderGroups)
        : m_path(path)
        , m_id(id)
        , m_renderGroups(std::move(renderGroups))
        {
        }

        std::unique_ptr<LoadRenderInfoDeclMessage> answer();
        void onReply();

    private:
        qvMemory::String m_path;
        int32_t m_id;
        std::unique_ptr<RenderGroupsUiData> m_renderGroups;
    };

    // Writes the render info of the entity of the id; the reply, which follows a good write only, logs where.
    class SaveRenderInfoMessage : public RequestReplyMessage<SaveRenderInfoMessage>
    {
    public:
        SaveRenderInfoMessage(int32_t id, const qvMemory::StringView& path) : m_id(id), m_path(path) {}

        std::unique_ptr<SaveRenderInfoMessage> answer();
        void onReply();

    private:
        int32_t m_id;
        qvMemory::String m_path;
    };
}
