// consensus/startup.h — fills the consensus layer's process-wide tables once.
#pragma once

namespace consensus {

// Registers the consensus key types' amino-style JSON names (the hybrid pair first, then the protobuf public
// key and its cases), compiles the event queries' number pattern and the bit-array JSON pattern, seeds the shared random source, fixes the
// configuration, peer-address, RPC and transfer-rate defaults, parses the node configuration template, compiles
// the consensus event queries, fills the key-type and signed-message-type tables and formats the fixed consensus
// errors. A failing step stops the program; calling it again does nothing.
void startup();

}  // namespace consensus
