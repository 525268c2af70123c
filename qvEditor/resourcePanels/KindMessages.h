#pragma once

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/KindHooks.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarMemory/String.h>
#include <QuenvarResources/ResourceManager.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace qvEditor
{
    // The common requests of a resource kind of the table, each one class for both directions: posted to
    // the engine queue it is the request (executeForEngine applies it to the kind's manager); its reply is
    // a new object of the same class on the UI queue (executeForUi brings the kind's tracker in step).
    //
    // The kind supplies, besides the tracker's needs and ResourceKindConstants:
    //   using Object = ...;   the engine object, an exportable resource
    //   static Manager* manager();   get, createOrRetrieve, erase, rename (graphics thread)
    //   static qvGraphics::ContentLoadResult<Object> loadDeclaration(const qvMemory::StringView& relativePath);
    // and its description has fillFromEngine(Object*).
    // A kind without a manager (scripts) supplies instead the engine side of each request and a LABEL
    // (kindHooks::HasOwnEngineSide); its replies keep to the tracker alone, naming only what goes wrong.
    namespace KindMessageSupport
    {
        template <class Kind>
        constexpr bool answersItself()
        {
            return kindHooks::HasOwnEngineSide<Kind>::value;
        }

        inline void log(const qvMemory::StringView& text) { EditorLogger::getInstance()->log(text, "Editor"); }

        inline void postToUi(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }

        // Declaration paths come absolute from the dialogs; the loaders and savers take them relative to the
        // working folder.
        inline qvMemory::String workingRelative(const qvMemory::StringView& path)
        {
            return qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(path);
        }

        // For an object a load was asked of: whether it is left without its data (a missing file, sources
        // that do not compile). Objects without a load of their own never fail one.
        // A program without sources was only named (by a shader, say) and never had a load to fail.
        template <class Object>
        bool loadFailed(const Object* object)
        {
            if constexpr (std::is_base_of_v<qvGraphics::Program, Object>)
                return object->getLoadState() == qvGraphics::UNLOADED && (object->isFromFile() || object->isFromMemory());
            else if constexpr (std::is_base_of_v<qvGraphics::Resource, Object>)
                return object->getLoadState() == qvGraphics::UNLOADED;
            else
                return false;
        }

        // The line a reply logs in place of its created or loaded one when the load failed.
        template <class Kind>
        qvMemory::String loadFailedText(const qvMemory::StringView& name)
        {
            return qvMemory::String("Could not load ") + Kind::ROW.logWords + " '" + name + "': it is listed but holds no data.";
        }

        template <class Kind>
        std::unique_ptr<typename Kind::Description> describe(typename Kind::Object* object)
        {
            auto description = std::make_unique<typename Kind::Description>();
            description->fillFromEngine(object);
            return description;
        }

        // A created (or, for a kind that answers itself, loaded) description joins the tracker unless the name
        // is held already, which is reported; a failed load was told when the object was first listed.
        template <class Kind>
        void addReplied(std::unique_ptr<typename Kind::Description> description, bool loadFailed)
        {
            UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstance();
            const qvMemory::String name(description->name);
            if (tracker->find(name) != nullptr)
            {
                if constexpr (answersItself<Kind>())
                    log(qvMemory::String(Kind::LABEL) + " '" + name + "' already exists.");
                else if (!loadFailed)
                    log(qvMemory::String(Kind::ROW.alreadyText) + name + ".");
                return;
            }
            tracker->add(std::move(description));
            if constexpr (!answersItself<Kind>())
                log(loadFailed ? loadFailedText<Kind>(name) : qvMemory::String(Kind::ROW.createdText) + name + ".");
        }
    }

    // The messages of the family: posted to the engine queue with the request filled.
    template <class Derived>
    class KindRequest : public Message
    {
    public:
        static void request(std::unique_ptr<Derived> message)
        {
            MessageOrchestrator::getInstance()->postToEngine(message.release());
        }
    };

    // Carries the description from the graphics thread in the reply; the message owns it until the UI side
    // hands it to the tracker, and frees it when it is dropped or never run.
    template <class Kind>
    class CreateKindMessage : public KindRequest<CreateKindMessage<Kind>>
    {
    public:
        using Description = typename Kind::Description;

        explicit CreateKindMessage(const qvMemory::StringView& name) : m_name(name) {}
        // A reply; project loading posts such replies straight to the UI queue, telling whether the
        // object's load failed.
        explicit CreateKindMessage(std::unique_ptr<Description> data, bool loadFailed = false)
            : m_data(std::move(data)), m_loadFailed(loadFailed)
        {
        }
        // The reply for an object that a load made and was asked to load.
        template <class K = Kind>
        static CreateKindMessage* loaded(typename K::Object* object)
        {
            return new CreateKindMessage(KindMessageSupport::describe<Kind>(object), KindMessageSupport::loadFailed(object));
        }

        void executeForUi() override
        {
            if (m_data != nullptr)
                KindMessageSupport::addReplied<Kind>(std::move(m_data), m_loadFailed);
        }

        void executeForEngine() override
        {
            if constexpr (KindMessageSupport::answersItself<Kind>())
            {
                std::unique_ptr<Description> description = Kind::createOnEngine(m_name);
                if (description != nullptr)
                    KindMessageSupport::postToUi(new CreateKindMessage(std::move(description)));
            }
            else
                createWithManager();
        }

        const Description* getData() const { return m_data.get(); }
        qvMemory::StringView getName() const { return m_name; }

    private:
        // A name the manager holds already is dropped without a word.
        void createWithManager()
        {
            auto* manager = Kind::manager();
            if (manager->get(m_name) != nullptr)
                return;
            typename Kind::Object* object = manager->createOrRetrieve(m_name);
            if (object == nullptr)
            {
                postLogLine(qvMemory::String(Kind::ROW.createFailedText) + m_name + "'. Aborting.");
                return;
            }
            if constexpr (kindHooks::HasPrepareCreated<Kind>::value)
                Kind::prepareCreated(object);
            KindMessageSupport::postToUi(new CreateKindMessage(KindMessageSupport::describe<Kind>(object)));
        }

        std::unique_ptr<Description> m_data;
        qvMemory::String m_name;
        bool m_loadFailed = false;
    };

    template <class Kind>
    class EraseKindMessage : public KindRequest<EraseKindMessage<Kind>>
    {
    public:
        explicit EraseKindMessage(const qvMemory::StringView& name) : m_name(name) {}

        void executeForUi() override { UiDataTracker<Kind>::getInstance()->erase(m_name); }

        void executeForEngine() override
        {
            if constexpr (KindMessageSupport::answersItself<Kind>())
            {
                if (Kind::eraseOnEngine(m_name))
                    KindMessageSupport::postToUi(new EraseKindMessage(m_name));
            }
            else
                eraseWithManager();
        }

    private:
        // Answered even for a name the manager lacks: the tracker then lacks it too, or drops it.
        void eraseWithManager()
        {
            [[maybe_unused]] typename Kind::Object* erased = Kind::manager()->get(m_name);
            if constexpr (kindHooks::HasPrepareErase<Kind>::value)
                if (!Kind::prepareErase(m_name, erased))
                    return;
            Kind::manager()->erase(m_name);
            if constexpr (kindHooks::HasForgetErased<Kind>::value)
                Kind::forgetErased(erased);
            KindMessageSupport::postToUi(new EraseKindMessage(m_name));
        }

        qvMemory::String m_name;
    };

    template <class Kind>
    class RenameKindMessage : public KindRequest<RenameKindMessage<Kind>>
    {
    public:
        RenameKindMessage(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
            : m_oldName(oldName), m_newName(newName)
        {
        }

        void executeForUi() override
        {
            [[maybe_unused]] const bool renamed = UiDataTracker<Kind>::getInstance()->rename(m_oldName, m_newName);
            if constexpr (KindMessageSupport::answersItself<Kind>())
                if (!renamed)
                    KindMessageSupport::log(qvMemory::String("Cannot rename ") + Kind::LABEL + " '" + m_oldName +
                                            "' to '" + m_newName +
                                            "': the panel already lists that name or not the old one.");
        }

        void executeForEngine() override
        {
            if constexpr (KindMessageSupport::answersItself<Kind>())
            {
                if (Kind::renameOnEngine(m_oldName, m_newName))
                    KindMessageSupport::postToUi(new RenameKindMessage(m_oldName, m_newName));
            }
            else
                renameWithManager();
        }

    private:
        // The manager refuses a taken name (and logs it), keeping both objects: the panels then keep their
        // names too, so no reply goes back.
        void renameWithManager()
        {
            auto* manager = Kind::manager();
            typename Kind::Object* object = manager->get(m_oldName);
            if (object != nullptr)
            {
                manager->rename(m_oldName, m_newName);
                if (manager->get(m_newName) != object)
                    return;
            }
            KindMessageSupport::postToUi(new RenameKindMessage(m_oldName, m_newName));
        }

        qvMemory::String m_oldName;
        qvMemory::String m_newName;
    };

    // One reply per object the file declares, in the file's order; the loader's error texts go first, as
    // log lines. A kind that answers itself sends one reply for the whole file (none when nothing was
    // made), whose names already held are reported and keep what they hold.
    template <class Kind>
    class LoadKindDeclMessage : public KindRequest<LoadKindDeclMessage<Kind>>
    {
    public:
        using Description = typename Kind::Description;

        explicit LoadKindDeclMessage(const qvMemory::StringView& path) : m_path(path) {}
        explicit LoadKindDeclMessage(std::unique_ptr<Description> data, bool loadFailed = false)
            : m_data(std::move(data)), m_loadFailed(loadFailed)
        {
        }
        explicit LoadKindDeclMessage(std::vector<std::unique_ptr<Description>> descriptions)
            : m_descriptions(std::move(descriptions))
        {
        }

        void executeForUi() override
        {
            for (std::unique_ptr<Description>& description : m_descriptions)
                KindMessageSupport::addReplied<Kind>(std::move(description), false);
            if constexpr (!KindMessageSupport::answersItself<Kind>())
                if (m_data != nullptr)
                    storeLoaded();
        }

        void executeForEngine() override
        {
            if constexpr (KindMessageSupport::answersItself<Kind>())
            {
                std::vector<std::unique_ptr<Description>> descriptions = Kind::loadOnEngine(m_path);
                if (!descriptions.empty())
                    KindMessageSupport::postToUi(new LoadKindDeclMessage(std::move(descriptions)));
            }
            else
                loadWithManager();
        }

        const Description* getData() const { return m_data.get(); }

    private:
        // A name already stored keeps its description (the lists point at it), which takes every loaded value.
        void storeLoaded()
        {
            UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstance();
            const qvMemory::String name(m_data->name);
            Description* stored = tracker->find(name);
            if (stored != nullptr)
                *stored = std::move(*m_data);
            else
                tracker->add(std::move(m_data));
            if (loadReplyNotifies<Kind>(stored != nullptr))
                tracker->notifyUpdated(name);
            KindMessageSupport::log(m_loadFailed ? KindMessageSupport::loadFailedText<Kind>(name)
                                                 : qvMemory::String(Kind::ROW.loadedText) + name + ".");
        }

        void loadWithManager()
        {
            const auto result = Kind::loadDeclaration(KindMessageSupport::workingRelative(m_path));
            for (const qvMemory::String& error : result._errors)
                postLogLine(error);
            for (typename Kind::Object* object : result._objects)
            {
                if constexpr (kindHooks::HasPrepareLoaded<Kind>::value)
                    Kind::prepareLoaded(object);
                KindMessageSupport::postToUi(
                    new LoadKindDeclMessage(KindMessageSupport::describe<Kind>(object), KindMessageSupport::loadFailed(object)));
            }
        }

        std::unique_ptr<Description> m_data;
        std::vector<std::unique_ptr<Description>> m_descriptions;
        qvMemory::String m_path;
        bool m_loadFailed = false;
    };

    // Engine side only; the outcome is a log line.
    template <class Kind>
    class SaveKindDeclMessage : public Message
    {
    public:
        SaveKindDeclMessage(const qvMemory::StringView& name, const qvMemory::StringView& path)
            : m_name(name), m_path(path)
        {
        }

        // An unknown name is not saved: creating it here would leave an object no panel lists.
        void executeForEngine() override
        {
            const qvMemory::String relative = KindMessageSupport::workingRelative(m_path);
            typename Kind::Object* object = Kind::manager()->get(m_name);
            if (object != nullptr && saveDeclaration(object, relative))
                postLogLine(qvMemory::String(Kind::ROW.savedText) + m_name + "' to " + relative + ".");
            else
                postLogLine(qvMemory::String(Kind::ROW.saveFailedText) + m_name + "' to file '" + m_path +
                            "'. Aborting.");
        }

    private:
        static bool saveDeclaration(typename Kind::Object* object, const qvMemory::StringView& relative)
        {
            if constexpr (kindHooks::HasSaveDeclaration<Kind>::value)
                return Kind::saveDeclaration(object, relative);
            else
            {
                qvExport::Exportable* exportable = object;
                return qvGraphics::ContentLoader::saveObjectDeclaration(exportable, relative);
            }
        }

        qvMemory::String m_name;
        qvMemory::String m_path;
    };
}
