#pragma once

namespace qvCommon
{
    // A class that has one process-wide instance and may also be built freely: the process-wide object is
    // reached through getInstance, any other object of T is private to whoever built it.
    //
    // As for SingletonClass, the owning library declares each instantiation with QV_EXTERN_MAYBE_SINGLETON in
    // its header and defines it with QV_DEFINE_MAYBE_SINGLETON, so that Windows modules share one pointer.
    template <class T>
    class MaybeSingletonClass
    {
    public:
        static T* getInstance()
        {
            if (s_instance == nullptr)
            {
                T* instance = new T();
                s_instance = instance;
                s_base = instance;
            }
            return s_instance;
        }

        static T& getInstanceRef() { return *getInstance(); }

        static T* getInstanceIfExisting() { return s_instance; }

        static void kill()
        {
            T* instance = s_instance;
            if (instance == nullptr)
                return;
            delete instance;
            s_instance = nullptr;
            s_base = nullptr;
        }

        bool isTheSingletonInstance() const { return s_base == this; }

        virtual ~MaybeSingletonClass()
        {
            if (s_base == this)
            {
                s_instance = nullptr;
                s_base = nullptr;
            }
        }

    protected:
        MaybeSingletonClass() = default;
        MaybeSingletonClass(const MaybeSingletonClass&) = delete;
        MaybeSingletonClass& operator=(const MaybeSingletonClass&) = delete;

    private:
        static T* s_instance;
        // The instance seen as its base, to recognise it in the base destructor.
        static MaybeSingletonClass* s_base;
    };

    template <class T>
    T* MaybeSingletonClass<T>::s_instance = nullptr;
    template <class T>
    MaybeSingletonClass<T>* MaybeSingletonClass<T>::s_base = nullptr;
}

#define QV_EXTERN_MAYBE_SINGLETON(API, T) extern template class API qvCommon::MaybeSingletonClass<T>
#define QV_DEFINE_MAYBE_SINGLETON(T) template class qvCommon::MaybeSingletonClass<T>
