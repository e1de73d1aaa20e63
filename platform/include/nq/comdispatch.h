#pragma once
// A dispatch interface as a table: DISPID to member, with the argument kinds of each member.
// invoke() checks the kind of call and the argument count, coerces each argument to its declared
// type as IDispatch::Invoke does, calls the member and turns its failures into codes:
//   DISP_E_MEMBERNOTFOUND  no such DISPID, or not callable in that way (a put on a read-only
//                          property, a get of a method)
//   DISP_E_BADPARAMCOUNT   too few or too many arguments
//   DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW  an argument that does not coerce
//   Error::code()          what the member threw; E_OUTOFMEMORY for std::bad_alloc
// A host drives the object by DISPID; a typed C++ wrapper on the host's side calls the same ids.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "nq/com.h"

namespace nq::com {

// The coerced arguments of one call, in declaration order.
class Args {
  public:
    explicit Args(std::vector<Variant> v) : v_(std::move(v)) {}
    std::size_t size() const { return v_.size(); }
    const Variant& at(std::size_t i) const { return v_.at(i); }
    std::int16_t i2(std::size_t i) const { return v_.at(i).i2(); }
    std::int32_t i4(std::size_t i) const { return v_.at(i).i4(); }
    std::uint32_t color(std::size_t i) const { return static_cast<std::uint32_t>(v_.at(i).i4()); }
    double r8(std::size_t i) const { return v_.at(i).r8(); }
    const std::wstring& str(std::size_t i) const { return v_.at(i).str(); }

  private:
    std::vector<Variant> v_;
};

template <class T>
class DispatchTable {
  public:
    // A member's body; its result is the call's (Empty for a method without one).
    using Body = std::function<Variant(T&, const Args&)>;

    struct Member {
        DispId id = 0;
        std::string name;
        std::vector<VarType> params;         // a property's index parameters
        VarType valueType = VarType::Empty;  // a property's value
        Body method, get, put;
        bool putByRef = false;  // the put is a putref (object properties)
    };

    DispatchTable& method(DispId id, std::string name, std::vector<VarType> params, Body body) {
        Member m;
        m.id = id;
        m.name = std::move(name);
        m.params = std::move(params);
        m.method = std::move(body);
        members_.push_back(std::move(m));
        return *this;
    }
    // get or put may be empty (a read-only or write-only property).
    DispatchTable& property(DispId id, std::string name, std::vector<VarType> index,
                            VarType valueType, Body get, Body put, bool putByRef = false) {
        Member m;
        m.id = id;
        m.name = std::move(name);
        m.params = std::move(index);
        m.valueType = valueType;
        m.get = std::move(get);
        m.put = std::move(put);
        m.putByRef = putByRef;
        members_.push_back(std::move(m));
        return *this;
    }

    const Member* find(DispId id) const {
        for (const auto& m : members_)
            if (m.id == id) return &m;
        return nullptr;
    }
    const std::vector<Member>& members() const { return members_; }

    HRESULT idOfName(std::string_view name, DispId* id) const noexcept {
        for (const auto& m : members_) {
            if (m.name.size() != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i)
                same = asciiLower(m.name[i]) == asciiLower(name[i]);
            if (same) {
                if (id) *id = m.id;
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT invoke(T& obj, DispId id, Invoke kind, std::span<const Variant> args,
                   Variant* result) const noexcept {
        try {
            const Member* m = find(id);
            if (!m) return DISP_E_MEMBERNOTFOUND;
            const Body* body = nullptr;
            std::vector<VarType> types = m->params;
            switch (kind) {
                case Invoke::Method:
                    // A property may be read with the method flag, as Automation allows.
                    body = m->method ? &m->method : (m->get ? &m->get : nullptr);
                    break;
                case Invoke::PropertyGet:
                    body = m->get ? &m->get : nullptr;
                    break;
                case Invoke::PropertyPut:
                case Invoke::PropertyPutRef:
                    if (!m->put || (kind == Invoke::PropertyPutRef) != m->putByRef) break;
                    body = &m->put;
                    types.push_back(m->valueType);
                    break;
            }
            if (!body) return DISP_E_MEMBERNOTFOUND;
            if (args.size() != types.size()) return DISP_E_BADPARAMCOUNT;
            std::vector<Variant> coerced(args.size());
            for (std::size_t i = 0; i < args.size(); ++i) {
                HRESULT h = args[i].changeType(types[i], &coerced[i]);
                if (failed(h)) return h;
            }
            Variant r = (*body)(obj, Args(std::move(coerced)));
            if (result) *result = std::move(r);
            return S_OK;
        } catch (const Error& e) {
            return e.code();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return DISP_E_EXCEPTION;
        }
    }

  private:
    static char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
    std::vector<Member> members_;
};

}  // namespace nq::com
