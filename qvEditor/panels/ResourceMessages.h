#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/UiDataTracker.h>

#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // The create, erase and rename requests of a resource kind, each one class for both directions: the
    // engine side changes the engine object, the UI side brings the kind's tracker in step. The kind adds
    // to what its tracker needs (UiDataTracker):
    //   static constexpr const char* LABEL;   the kind as the log names it ("Blend State")
    //   static std::unique_ptr<Description> createOnEngine(const qvMemory::StringView& name);
    //   static bool eraseOnEngine(const qvMemory::StringView& name);
    //   static bool renameOnEngine(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
    // Each engine-side function posts its own failure lines and returns null or false.

    template <class Kind>
    class CreateResourceMessage : public RequestReplyMessage<CreateResourceMessage<Kind>>
    {
    public:
        using Description = typename Kind::Description;

        explicit CreateResourceMessage(const qvMemory::StringView& name) : m_name(name) {}
        explicit CreateResourceMessage(std::unique_ptr<Description> description)
            : m_description(std::move(description))
        {
        }

        std::unique_ptr<CreateResourceMessage> answer()
        {
            std::unique_ptr<Description> description = Kind::createOnEngine(m_name);
            if (description == nullptr)
                return nullptr;
            return std::make_unique<CreateResourceMessage>(std::move(description));
        }

        void onReply()
        {
            UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstance();
            if (tracker->find(m_description->name) != nullptr)
            {
                EditorLogger::getInstance()->log(qvMemory::String(Kind::LABEL) + " '" + m_description->name +
                                                     "' already exists.",
                                                 "Editor");
                return;
            }
            tracker->add(std::move(m_description));
        }

    private:
        qvMemory::String m_name;
        std::unique_ptr<Description> m_description;
    };

    template <class Kind>
    class EraseResourceMessage : public RequestReplyMessage<EraseResourceMessage<Kind>>
    {
    public:
        explicit EraseResourceMessage(const qvMemory::StringView& name) : m_name(name) {}

        std::unique_ptr<EraseResourceMessage> answer()
        {
            if (!Kind::eraseOnEngine(m_name))
                return nullptr;
            return std::make_unique<EraseResourceMessage>(m_name);
        }

        void onReply() { UiDataTracker<Kind>::getInstance()->erase(m_name); }

        qvMemory::StringView getName() const { return m_name; }

    private:
        qvMemory::String m_name;
    };

    template <class Kind>
    class RenameResourceMessage : public RequestReplyMessage<RenameResourceMessage<Kind>>
    {
    public:
        RenameResourceMessage(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
            : m_oldName(oldName), m_newName(newName)
        {
        }

        std::unique_ptr<RenameResourceMessage> answer()
        {
            if (!Kind::renameOnEngine(m_oldName, m_newName))
                return nullptr;
            return std::make_unique<RenameResourceMessage>(m_oldName, m_newName);
        }

        void onReply()
        {
            if (!UiDataTracker<Kind>::getInstance()->rename(m_oldName, m_newName))
                EditorLogger::getInstance()->log(qvMemory::String("Cannot rename ") + Kind::LABEL + " '" +
                                                     m_oldName + "' to '" + m_newName +
                                                     "': the panel already lists that name or not the old one.",
                                                 "Editor");
        }

    private:
        qvMemory::String m_oldName;
        qvMemory::String m_newName;
    };
}
