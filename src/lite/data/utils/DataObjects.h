#pragma once
// Contracts for game data objects: objects that write themselves with the
// DataUtils writers, database-backed objects and the handler that hears of
// their changes. The framework declares them for game code and neither
// implements nor calls them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "lite/data/utils/ByteOutputStream.h"

namespace Tech::Vesk::Data {

/// Kinds of values a data object carries.
enum class DataType : std::int32_t {
    NullType = 0,
    ByteType = 1,
    IntType = 2,
    LongType = 3,
    FloatType = 4,
    DoubleType = 5,
    BoolType = 6,
    StringType = 7,
    ArrayType = 8,
    MapType = 9,
    ObjType = 10,
    MaxValue = 11,
};

/// What happened to a data object.
enum class DataOperationType : std::int32_t {
    Unknow = 0,
    Create = 1,
    Modify = 2,
    Remove = 3,
};

/// An object that serialises itself with the DataUtils writers and readers.
class IDataObj {
public:
    virtual ~IDataObj() = default;
    /// The name its data is stored under.
    virtual std::string GetTypeName() = 0;
    /// The version of its binary layout.
    virtual int GetVersion() = 0;
    /// Writes the object to `stream`; the meaning of the result (e.g. bytes written) is the game code's.
    virtual int WriteToBytes(Utils::ByteOutputStream& stream) = 0;
    /// Reads the object from `data` at `pos`; the meaning of the result (e.g. the position after it) is the game code's.
    virtual int ReadFromBytes(std::span<const std::uint8_t> data, int pos) = 0;
};

/// Receives the creation, removal and changes of database-backed objects.
class IDataHandler {
public:
    virtual ~IDataHandler() = default;
    virtual void Create(const std::string& className, const std::string& id) = 0;
    virtual void Remove(const std::string& className, const std::string& id) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        std::int32_t value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        std::int64_t value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        float value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        double value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        const std::string& value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        bool value) = 0;
    virtual void Modify(const std::string& className, const std::string& id, const std::string& propName,
                        std::uint8_t value) = 0;
    /// A text literal is a string value, not a bool.
    void Modify(const std::string& className, const std::string& id, const std::string& propName,
                const char* value) {
        Modify(className, id, propName, std::string(value ? value : ""));
    }
};

/// An object stored in a database under an id, reporting to a handler.
class IDBObj {
public:
    virtual ~IDBObj() = default;
    /// The object's id (read and write).
    virtual std::string Id() const = 0;
    virtual void Id(std::string id) = 0;
    /// The handler told of its changes (read and write; null for none).
    virtual std::shared_ptr<IDataHandler> DataHandler() const = 0;
    virtual void DataHandler(std::shared_ptr<IDataHandler> handler) = 0;
};

} // namespace Tech::Vesk::Data
