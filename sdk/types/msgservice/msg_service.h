// sdk/types/msgservice/msg_service.h — registers the request and response types of a module's Msg service.
//
// A module describes its service by name and by the schema file that declares it:
//   RegisterMsgServiceDesc(registry, {"cosmos.bank.v1beta1.Msg", "cosmos/bank/v1beta1/tx.proto"});
// Every method's request type becomes a `Msg` and its response type a `MsgResponse`, each under "/" +
// its full name, whether or not the module registered it explicitly.
#pragma once
#include <optional>
#include <string>

#include "sdk/codec/types/interface_registry.h"

namespace sdk::types::msgservice {

// What a service description contributes: the service's full name and, as metadata, the path of the
// schema file that declares it.
struct ServiceDesc {
  std::string ServiceName;
  std::optional<std::string> Metadata;  // absent when the description carries no file path
};

// Every failure stops the program: it runs only while registries are built, on input from the
// compiled schemas.
void RegisterMsgServiceDesc(codec::types::InterfaceRegistry& registry, const ServiceDesc& sd);

}  // namespace sdk::types::msgservice
