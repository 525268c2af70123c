#pragma once

#include <type_traits>

namespace qvEditor
{
    // Where a kind departs from the common pattern it declares a hook of a known name; the templates ask
    // for it here and run the common behaviour when it is absent, so the kinds that keep the pattern
    // declare nothing.
#define QV_EDITOR_KIND_HOOK(Trait, member)                                                                       \
    template <class T, class = void>                                                                             \
    struct Trait : std::false_type                                                                               \
    {                                                                                                            \
    };                                                                                                           \
    template <class T>                                                                                           \
    struct Trait<T, std::void_t<decltype(&T::member)>> : std::true_type                                          \
    {                                                                                                            \
    };

    namespace kindHooks
    {
        // Kind: static void prepareCreated(Object*);   a created object made ready before it is described
        QV_EDITOR_KIND_HOOK(HasPrepareCreated, prepareCreated)
        // Kind: static constexpr bool CHOOSER_ITEMS_WITHOUT_DATA;   chooser items carry no description
        QV_EDITOR_KIND_HOOK(HasChooserItemsWithoutData, CHOOSER_ITEMS_WITHOUT_DATA)
        // Panel: static void storeEdits(rootName);   what the panel holds unsent goes into the shown description
        QV_EDITOR_KIND_HOOK(HasStoreEdits, storeEdits)
        // Panel: static Message* saveRequest(name, Description*, path);   null posts nothing
        QV_EDITOR_KIND_HOOK(HasSaveRequest, saveRequest)
        // Panel: static void createCommonExtras();   shared components beyond the creation window's
        QV_EDITOR_KIND_HOOK(HasCommonExtras, createCommonExtras)
        // Kind: static constexpr bool FIELD_CHANGE_RELOADS = false;   a field change applies without unload and load
        QV_EDITOR_KIND_HOOK(HasFieldChangeReloads, FIELD_CHANGE_RELOADS)
        // Kind: static constexpr bool DELETE_AT_ROOT = true;   the delete question sits on the panel's root
        // window, at the button's place within its group
        QV_EDITOR_KIND_HOOK(HasDeleteAtRoot, DELETE_AT_ROOT)
        // Kind: static void forgetErased(Object*);   the editor's engine-side records of an erased object go;
        // the pointer (null when the name was unknown) is a key only
        QV_EDITOR_KIND_HOOK(HasForgetErased, forgetErased)
        // Kind: static bool prepareErase(name, Object*);   before the manager destroys the object (null when
        // the name is unknown); false refuses the erase, which then gets no reply
        QV_EDITOR_KIND_HOOK(HasPrepareErase, prepareErase)
        // Kind: static constexpr bool LOAD_NOTIFIES_STORED_ONLY = true;   a load reply tells the listeners only
        // of a description that was already stored
        QV_EDITOR_KIND_HOOK(HasLoadNotifiesStoredOnly, LOAD_NOTIFIES_STORED_ONLY)
        // Kind: static void prepareLoaded(Object*);   an object a declaration load made or changed, made ready
        // (and what it uses announced) before it is described
        QV_EDITOR_KIND_HOOK(HasPrepareLoaded, prepareLoaded)
        // Kind: static bool saveDeclaration(Object*, relativePath);   the kind writes its declaration itself
        QV_EDITOR_KIND_HOOK(HasSaveDeclaration, saveDeclaration)
        // Kind without a manager: static std::unique_ptr<Description> createOnEngine(name);
        // static std::vector<std::unique_ptr<Description>> loadOnEngine(absolutePath);
        // static bool eraseOnEngine(name);   static bool renameOnEngine(oldName, newName);
        // it answers each request itself (posting its own failure lines, null or false for no reply), and
        // its replies speak of it by its LABEL ("Script")
        QV_EDITOR_KIND_HOOK(HasOwnEngineSide, createOnEngine)
    }

    template <class Kind>
    constexpr bool fieldChangeReloads()
    {
        if constexpr (kindHooks::HasFieldChangeReloads<Kind>::value)
            return Kind::FIELD_CHANGE_RELOADS;
        else
            return true;
    }

    template <class Kind>
    constexpr bool chooserItemsCarryData()
    {
        if constexpr (kindHooks::HasChooserItemsWithoutData<Kind>::value)
            return !Kind::CHOOSER_ITEMS_WITHOUT_DATA;
        else
            return true;
    }

    // Whether a load reply notifies, given whether its name was stored before it.
    template <class Kind>
    constexpr bool loadReplyNotifies(bool wasStored)
    {
        if constexpr (kindHooks::HasLoadNotifiesStoredOnly<Kind>::value)
            return Kind::ROW.loadNotifies || (Kind::LOAD_NOTIFIES_STORED_ONLY && wasStored);
        else
            return Kind::ROW.loadNotifies;
    }

    template <class Kind>
    constexpr bool deleteQuestionAtRoot()
    {
        if constexpr (kindHooks::HasDeleteAtRoot<Kind>::value)
            return Kind::DELETE_AT_ROOT;
        else
            return false;
    }
#undef QV_EDITOR_KIND_HOOK
}
