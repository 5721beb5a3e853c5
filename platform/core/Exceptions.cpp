/*
 * Builds the texts of those errors that insert a name or number, and passes each through the base
 * constructors to Exception, which stores it.
 */
#include "platform/core/Exceptions.h"

EResNotFound::EResNotFound(const std::string& name) : Exception("Ressource " + name + " wurde nicht gefunden") {}

EFOpenError::EFOpenError(const std::string& fileName)
    : EStreamError("Datei " + fileName + " kann nicht geöffnet werden") {}

EPropertyError::EPropertyError(const std::string& name) : EStreamError("Eigenschaft " + name + " existiert nicht") {}

EClassNotFound::EClassNotFound(const std::string& name) : EStreamError("Klasse " + name + " nicht gefunden") {}

EListError::EListError(int index)
    : Exception("Listenindex überschreitet das Maximum (" + std::to_string(index) + ")") {}

// Returns the error rather than throwing it, so the throw stays with the caller.
EConvertError AssignError(const char* sourceClass, const char* destClass) {
    return EConvertError(std::string(sourceClass) + " kann nicht zu " + destClass + " zugewiesen werden");
}

EOutOfResources::EOutOfResources() : Exception("Systemressourcen erschöpft.") {}
