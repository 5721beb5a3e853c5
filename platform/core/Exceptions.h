// The platform's error classes. Their texts are the platform's own (German),
// except where a caller supplies its own message.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// "Ressource %s wurde nicht gefunden", the name as it was asked for.
class EResNotFound : public Exception {
public:
    explicit EResNotFound(const std::string& name);
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream-Lesefehler") {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream-Schreibfehler") {}
};
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName);
};
// Stored data names a property the object does not declare: "Eigenschaft %s existiert nicht".
class EPropertyError : public EStreamError {
public:
    explicit EPropertyError(const std::string& name);
};
// Stored data names a class nobody registered: "Klasse %s nicht gefunden".
class EClassNotFound : public EStreamError {
public:
    explicit EClassNotFound(const std::string& name);
};

// "Listenindex überschreitet das Maximum (%d)"
class EListError : public Exception {
public:
    explicit EListError(int index);
};

// Failed conversion or assignment between object kinds.
class EConvertError : public Exception {
    using Exception::Exception;
};
// "%s kann nicht zu %s zugewiesen werden"
EConvertError AssignError(const char* sourceClass, const char* destClass);

class EOutOfMemory : public Exception {
    using Exception::Exception;
};

// Default text "Systemressourcen erschöpft."
class EOutOfResources : public Exception {
public:
    EOutOfResources();
    explicit EOutOfResources(std::string message) : Exception(std::move(message)) {}
};

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

// Raised by a progress receiver to abort silently; the default error box never shows it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation abgebrochen") {}
};
