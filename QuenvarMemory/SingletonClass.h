#pragma once

namespace qvCommon
{
    // Lazily created process-wide instance of T.
    //
    // On Windows each DLL that instantiates this template would get its own static pointer, so the library
    // that owns a singleton declares the instance with QV_EXTERN_SINGLETON in its header and defines it with
    // QV_DEFINE_SINGLETON in one source file: every other module then imports the owner's pointer.
    template <class T>
    class SingletonClass
    {
    public:
        static T* getInstance();
        static T& getInstanceRef();
        static T* getInstanceIfExisting();
        static void kill();

        // Deleting the instance by any road also forgets it.
        virtual ~SingletonClass();

    protected:
        // Whether this object is the process-wide instance (variants that also allow free objects ask this).
        bool isProcessInstance() const;

        SingletonClass() = default;
        SingletonClass(const SingletonClass&) {}
        SingletonClass& operator=(const SingletonClass&) { return *this; }

    private:
        static T* s_instance;
        // The instance seen as its base, to recognise it in the base destructor.
        static SingletonClass* s_base;
    };

    // Defined outside the class, so not inline: the owner's explicit instantiation exports them, and every
    // other module calls the owner's copies whether or not its compiler inlines them (MinGW exports no
    // inline member of an explicit instantiation).
    template <class T>
    T* SingletonClass<T>::getInstance()
    {
        if (s_instance == nullptr)
        {
            T* instance = new T();
            s_instance = instance;
            s_base = instance;
        }
        return s_instance;
    }

    template <class T>
    T& SingletonClass<T>::getInstanceRef()
    {
        return *getInstance();
    }

    template <class T>
    T* SingletonClass<T>::getInstanceIfExisting()
    {
        return s_instance;
    }

    template <class T>
    void SingletonClass<T>::kill()
    {
        T* instance = s_instance;
        s_instance = nullptr;
        s_base = nullptr;
        delete instance;
    }

    template <class T>
    SingletonClass<T>::~SingletonClass()
    {
        if (s_base == this)
        {
            s_instance = nullptr;
            s_base = nullptr;
        }
    }

    template <class T>
    bool SingletonClass<T>::isProcessInstance() const
    {
        return s_base == this;
    }

    template <class T>
    T* SingletonClass<T>::s_instance = nullptr;
    template <class T>
    SingletonClass<T>* SingletonClass<T>::s_base = nullptr;
}

// In the owner's header, before the class T is defined (T may be incomplete here).
#define QV_EXTERN_SINGLETON(API, T) extern template class API qvCommon::SingletonClass<T>
// In one source file of the owner.
#define QV_DEFINE_SINGLETON(T) template class qvCommon::SingletonClass<T>
