/*
 * Manages the lifetime of a tagged value whose text, script reference and plain values take turns
 * in the same storage, with _type telling which is live. The prepare methods or a placement new
 * build the member that the tag calls for, and releasePayload destroys it before the tag changes.
 * Setting _type while another payload is live would make the next release run the wrong
 * destructor. The optional owner reference is a separate allocation that each parameter holds for
 * itself.
 */
#include <QuenvarScripts/FunctionParameter.h>

#include <new>

namespace qvScripts
{
    const FunctionParameter FunctionParameter::VOID;

    namespace
    {
        bool isUserObject(FUNCTION_PARAMETER_TYPE type)
        {
            return type == USER_TYPE_OWNED || type == USER_TYPE_BORROWED;
        }

        bool isScriptObject(FUNCTION_PARAMETER_TYPE type)
        {
            return type == SCRIPT_FUNCTION || type == SCRIPT_OBJECT;
        }
    }

    FunctionParameter::FunctionParameter(const char* text)
    : _string(text)
    , _type(STRING)
    {
    }

    FunctionParameter::FunctionParameter(const qvMemory::StringView& text)
    : _string(text)
    , _type(STRING)
    {
    }

    // Copies the type name into _string, while the object is kept as a bare pointer; the tag
    // records whether it counts as owned.
    FunctionParameter::FunctionParameter(void* object, const qvMemory::StringView& fullTypeName, bool owned)
    : _string(fullTypeName)
    , _object(object)
    , _type(owned ? USER_TYPE_OWNED : USER_TYPE_BORROWED)
    {
    }

    namespace
    {
        // A thread's String to move from, made in place and never destroyed. A thread-local object with a
        // destructor is no choice here: where thread-local storage is emulated (MinGW), a thread's end frees
        // that storage before it runs those destructors, which then read what another allocation has put
        // there. Nothing is lost: the text is always released.
        struct BlocklessText
        {
            // Raw bytes with the alignment of a String, so that no destructor is run for it at
            // thread end.
            alignas(qvMemory::String) unsigned char storage[sizeof(qvMemory::String)];
            qvMemory::String* text;
        };

        // Moved from to build an empty text that holds no block: a cleared String is one.
        qvMemory::String& blocklessText()
        {
            thread_local BlocklessText slot;
            // Thread-local storage starts zeroed, so null marks the first use in this thread.
            // Later calls reuse the String built then.
            if (slot.text == nullptr)
            {
                slot.text = new (slot.storage) qvMemory::String();
                slot.text->clear();
            }
            return *slot.text;
        }
    }

    // Keeps a pointer to the registered name instead of copying its text, so that name must
    // outlive this parameter and its copies. _string still has to be a live String, since a
    // release may destroy it.
    FunctionParameter::FunctionParameter(void* object, const qvMemory::String* registeredTypeName, bool owned)
    : _string(std::move(blocklessText()))
    , _object(object)
    , _registeredTypeName(registeredTypeName)
    , _type(owned ? USER_TYPE_OWNED : USER_TYPE_BORROWED)
    {
    }

    // The owner is copied to the heap, which keeps a reference of its own for as long as this
    // parameter has it.
    FunctionParameter::FunctionParameter(void* object, const qvMemory::StringView& fullTypeName, bool owned,
                                         const ScriptObjectReference& owner)
    : _string(fullTypeName)
    , _object(object)
    , _owner(new ScriptObjectReference(owner))
    , _type(owned ? USER_TYPE_OWNED : USER_TYPE_BORROWED)
    {
    }

    // A reference whose type is neither a function nor an object becomes NONE. Keeping its tag
    // would claim a payload that was never built.
    FunctionParameter::FunctionParameter(const ScriptObjectReference& reference)
    : _double(0.0)
    , _type(reference.getType())
    {
        if (isScriptObject(_type))
            new (&_scriptObject) ScriptObjectReference(reference);
        else
            _type = NONE;
    }

    FunctionParameter::FunctionParameter(const FunctionParameter& other)
    : _double(0.0)
    , _type(other._type)
    {
        // The assignment releases the old payload first, so an empty one matching the tag must
        // exist; otherwise it would destroy a String or reference that was never constructed.
        prepareForInternalType();
        *this = other;
    }

    void FunctionParameter::_release()
    {
        releasePayload();
        delete _owner;
    }

    FunctionParameter& FunctionParameter::operator=(const FunctionParameter& other)
    {
        // Without this test the release below would destroy the very payload that is about to be
        // copied.
        if (&other == this)
            return *this;
        // Must run while _type still names the old payload, so it comes before the tag is copied.
        releasePayload();
        delete _owner;
        // Both sides delete their owner, so sharing the pointer would free it twice.
        _owner = other._owner != nullptr ? new ScriptObjectReference(*other._owner) : nullptr;
        _registeredTypeName = other._registeredTypeName;
        _type = other._type;
        switch (_type)
        {
            case BOOL:
                _bool = other._bool;
                break;
            case INT:
                _int = other._int;
                break;
            case FLOAT:
                _float = other._float;
                break;
            case DOUBLE:
                _double = other._double;
                break;
            case STRING:
                new (&_string) qvMemory::String(other._string);
                break;
            case USER_TYPE_OWNED:
            case USER_TYPE_BORROWED:
                // The object's bytes lie inside the parameter itself. The copy points _object at
                // its own bytes, since the other's address would dangle once that parameter is
                // gone. No text is built in this case.
                if (other.holdsValue())
                {
                    copyValueBytes(_value, other._value, other._valueSize);
                    _valueSize = other._valueSize;
                    _object = _value;
                    break;
                }
                new (&_string) qvMemory::String(other._string);
                _object = other._object;
                break;
            case SCRIPT_FUNCTION:
            case SCRIPT_OBJECT:
                new (&_scriptObject) ScriptObjectReference(other._scriptObject);
                break;
            default:
                break;
        }
        return *this;
    }

    // Expects no live payload, because it constructs over the storage without destroying anything.
    // Plain values need no building and pass through.
    void FunctionParameter::prepareForInternalType()
    {
        if (_type == STRING)
            prepareForString();
        else if (isUserObject(_type))
            prepareForUserType();
        else if (isScriptObject(_type))
            prepareForScriptObjectReference();
    }

    void FunctionParameter::prepareForString()
    {
        new (&_string) qvMemory::String();
    }

    void FunctionParameter::prepareForUserType()
    {
        new (&_string) qvMemory::String();
        _registeredTypeName = nullptr;
        _object = nullptr;
        _view.reset();
    }

    void FunctionParameter::prepareForScriptObjectReference()
    {
        new (&_scriptObject) ScriptObjectReference();
    }

    // Leaves _type as it was, so a new payload must be built or the tag changed before the next
    // release; a second call on a STRING would destroy the same text twice.
    void FunctionParameter::releasePayload()
    {
        if (_type == STRING)
        {
            _string.~String();
        }
        else if (isUserObject(_type))
        {
            _view.reset();
            // With a value held in place there is no text to destroy, as in the copy above. The
            // test must come before _valueSize is cleared.
            if (!holdsValue())
                _string.~String();
        }
        else if (isScriptObject(_type))
        {
            _scriptObject.~ScriptObjectReference();
        }
        // No live payload member remains: a plain value keeps the storage defined until the next build.
        _double = 0.0;
        _registeredTypeName = nullptr;
        _valueSize = 0;
    }
}
