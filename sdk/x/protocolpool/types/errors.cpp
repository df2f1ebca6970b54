/*
 * Registers the module's one error; registering the same code twice stops the program.
 */
#include "sdk/x/protocolpool/types/errors.h"

namespace sdk::x::protocolpool::types {

void RegisterErrors() { sdk::types::errors::Register(ErrInvalidSigner); }

}  // namespace sdk::x::protocolpool::types
