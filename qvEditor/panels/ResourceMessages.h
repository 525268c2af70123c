#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/UiDataTracker.h>

#include <QuenvarMemory/String.h>

#include <memory>
#include <vector>

namespace qvEditor
{
    // The create, load, erase and rename requests of a resource kind, each one class for both directions: the
    // engine side changes the engine object, the UI side brings the kind's tracker in step. The kind adds
    // to what its tracker needs (UiDataTracker):
    //   static constexpr const char* LABEL;   the kind as the log names it ("Blend State")
    //   static std::unique_ptr<Description> createOnEngine(const qvMemory::StringView& name);
    //   static std::vector<std::unique_ptr<Description>> loadOnEngine(const qvMemory::StringView& path);
    //   static bool eraseOnEngine(const qvMemory::StringView& name);
    //   static bool renameOnEngine(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
    // Each engine-side function posts its own failure lines and returns null or false.

    namespace ResourceMessageSupport
    {
        // A reply's description joins the tracker unless the name is held already, which is reported.
        template <class Kind>
        void addReplied(std::unique_ptr<typename Kind::Description> description)
        {
            UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstance();
            if (tracker->find(description->name) != nullptr)
            {
                EditorLogger::getInstance()->log(qvMemory::String(Kind::LABEL) + " '" + description->name +
                                                     "' already exists.",
                                                 "Editor");
                return;
            }
            tracker->add(std::move(description));
        }
    }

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

        void onReply() { ResourceMessageSupport::addReplied<Kind>(std::move(m_description)); }

    private:
        qvMemory::String m_name;
        std::unique_ptr<Description> m_description;
    };

    // A declaration file read on the engine side; every resource it made comes back described.
    template <class Kind>
    class LoadResourceMessage : public RequestReplyMessage<LoadResourceMessage<Kind>>
    {
    public:
        using Description = typename Kind::Description;

        explicit LoadResourceMessage(const qvMemory::StringView& path) : m_path(path) {}
        explicit LoadResourceMessage(std::vector<std::unique_ptr<Description>> descriptions)
            : m_descriptions(std::move(descriptions))
        {
        }

        std::unique_ptr<LoadResourceMessage> answer()
        {
            std::vector<std::unique_ptr<Description>> descriptions = Kind::loadOnEngine(m_path);
            if (descriptions.empty())
                return nullptr;
            return std::make_unique<LoadResourceMessage>(std::move(descriptions));
        }

        void onReply()
        {
            for (std::unique_ptr<Description>& description : m_descriptions)
                ResourceMessageSupport::addReplied<Kind>(std::move(description));
        }

        qvMemory::StringView getPath() const { return m_path; }

    private:
        qvMemory::String m_path;
        std::vector<std::unique_ptr<Description>> m_descriptions;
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
