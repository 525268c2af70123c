#pragma once

#include <QuenvarScripts/FunctionParameterType.h>
#include <QuenvarScripts/ScriptsApi.h>

#include <cstdint>
#include <functional>

namespace qvScripts
{
    // The interpreter's hold on one script value; deleting it releases the hold.
    class QV_SCRIPTS_API ScriptObjectInterpreterReference
    {
    public:
        explicit ScriptObjectInterpreterReference(FUNCTION_PARAMETER_TYPE type) : _type(type) {}
        virtual ~ScriptObjectInterpreterReference() = default;

        FUNCTION_PARAMETER_TYPE _type;
    };

    // Designates a script value while one native call runs.
    class QV_SCRIPTS_API ScriptObjectInterpreterView
    {
    public:
        explicit ScriptObjectInterpreterView(FUNCTION_PARAMETER_TYPE type) : _type(type) {}
        virtual ~ScriptObjectInterpreterView() = default;

        // A new hold on the designated value, owned by the caller; null when nothing is designated.
        virtual ScriptObjectInterpreterReference* createReference() const = 0;
        // The designated user object gives its native object up to the caller, which takes ownership: the
        // script's object neither deletes nor reaches it any more, object receives what the caller now owns
        // (a copy where the script object held a value in its own bytes), and the deleter what deletes it as
        // the script's collection would. False, changing nothing, when the value does not own its native
        // object.
        virtual bool handOverObject(void*& object, std::function<void(void*)>& deleter) const
        {
            (void)object;
            (void)deleter;
            return false;
        }

        FUNCTION_PARAMETER_TYPE _type;
    };

    // Owns its interpreter view; copies never share one, so a view is moved or left behind.
    class QV_SCRIPTS_API ScriptObjectView
    {
    public:
        ScriptObjectView() = default;
        explicit ScriptObjectView(ScriptObjectInterpreterView* view) : _view(view) {}
        ScriptObjectView(const ScriptObjectView&) = delete;
        ScriptObjectView& operator=(const ScriptObjectView&) = delete;
        ~ScriptObjectView() { reset(); }

        // Deletes the held view and takes the given one.
        void reset(ScriptObjectInterpreterView* view = nullptr)
        {
            ScriptObjectInterpreterView* old = _view;
            _view = view;
            delete old;
        }

        ScriptObjectInterpreterView* getInterpreterView() const { return _view; }
        bool empty() const { return _view == nullptr; }

        ScriptObjectInterpreterView* _view = nullptr;
    };

    // Counted handle on a script value: the last holder of a record releases the interpreter's hold.
    class QV_SCRIPTS_API ScriptObjectReference
    {
    public:
        ScriptObjectReference();
        explicit ScriptObjectReference(ScriptObjectInterpreterReference* reference);
        explicit ScriptObjectReference(const ScriptObjectView& view);
        ScriptObjectReference(const ScriptObjectReference& other);
        // The moved-from reference keeps its share: both hold the record afterwards.
        ScriptObjectReference(ScriptObjectReference&& other);
        ~ScriptObjectReference();

        ScriptObjectReference& operator=(const ScriptObjectReference& other);
        // Exchanges the two records; no count changes.
        ScriptObjectReference& operator=(ScriptObjectReference&& other);
        ScriptObjectReference& operator=(const ScriptObjectView& view);

        ScriptObjectInterpreterReference* getInterpreterReference() const;
        FUNCTION_PARAMETER_TYPE getType() const;
        // Holders of this reference's record, itself included.
        int32_t getShareCount() const;

    private:
        struct Shared
        {
            ScriptObjectInterpreterReference* reference;
            int32_t count;
        };

        static Shared* _makeShared(const ScriptObjectView& view);
        void _release();

        Shared* _shared;
    };
}
