#include "consensus/config/toml.h"

#include "platform/error.h"
#include "platform/text_template.h"

namespace consensus::config {

const std::string_view kConfigTemplate = R"toml(# The configuration of the consensus node, written in TOML
# (https://toml.io/en/v1.0.0).
#
# Paths: a path that does not start with "/" is taken relative to the node's
# home directory, the directory that holds this file's "config" folder and the
# "data" folder. A path starting with "/" is used as it is.
#
# Durations are written with their unit, for example "500ms", "3s" or "1m".

# ----------------------------------------------------------------------------
# Top level: the node, its stores, its logs and its keys
# ----------------------------------------------------------------------------

# The version of the configuration file's layout; the node that reads the file
# checks it against its own.
version = "{{ .BaseConfig.Version }}"

# How the node reaches the application: the address of an application
# process (TCP or Unix socket), or the name of an application built into the
# node.
proxy_app = "{{ .BaseConfig.ProxyApp }}"

# The node's name among its peers. Any text; the host name is the default.
moniker = "{{ .BaseConfig.Moniker }}"

# The database engine of the node's block and state stores, for example
# "goleveldb". Every engine keeps its files under db_dir.
db_backend = "{{ .BaseConfig.DbBackend }}"

# The folder of the databases.
db_dir = "{{ js .BaseConfig.DbDir }}"

# The least severity of log lines that are written: "debug", "info", "warn",
# "error", or per module as "module:level" pairs separated by commas
# (for example "consensus:info,*:error").
log_level = "{{ .BaseConfig.LogLevel }}"

# The form of log lines: "plain" (for people) or "json" (for programs).
log_format = "{{ .BaseConfig.LogFormat }}"

# The chain's genesis file: its initial validators, parameters and state.
genesis_file = "{{ js .BaseConfig.GenesisFile }}"

# The file of the validator's consensus private key, as JSON.
priv_validator_key_file = "{{ js .BaseConfig.PrivValidatorKeyFile }}"

# The file in which the validator records the last height, round and step it
# signed, so that it never signs twice for the same step.
priv_validator_state_file = "{{ js .BaseConfig.PrivValidatorStateFile }}"

# The address at which the node waits for a remote signer to connect, as
# "tcp://host:port" or "unix://path". When set, the key file above is not used.
priv_validator_laddr = "{{ .BaseConfig.PrivValidatorLaddr }}"

# The file of the node's own key, which identifies it to its peers.
node_key_file = "{{ js .BaseConfig.NodeKeyFile }}"

# How the node talks to the application process: "socket" or "grpc".
abci = "{{ .BaseConfig.Abci }}"

# Whether the node asks the application before it accepts a peer, by its
# address and by its identifier.
filter_peers = {{ .BaseConfig.FilterPeers }}

# ----------------------------------------------------------------------------
# [rpc]: the RPC server
# ----------------------------------------------------------------------------
[rpc]

# The address the RPC server listens on, as "tcp://host:port".
laddr = "{{ .RPC.Laddr }}"

# The origins a browser may send cross-origin requests from. One entry "*"
# allows any origin; an empty list turns cross-origin requests off. An entry
# may hold one wildcard, as in "https://*.example.com".
cors_allowed_origins = [{{ range .RPC.CorsAllowedOrigins }}{{ printf "%q, " . }}{{end}}]

# The methods allowed in cross-origin requests.
cors_allowed_methods = [{{ range .RPC.CorsAllowedMethods }}{{ printf "%q, " . }}{{end}}]

# The request headers allowed in cross-origin requests, besides the simple
# ones.
cors_allowed_headers = [{{ range .RPC.CorsAllowedHeaders }}{{ printf "%q, " . }}{{end}}]

# The address of the gRPC server for broadcasting transactions, as
# "tcp://host:port". Empty turns the server off.
grpc_laddr = "{{ .RPC.GrpcLaddr }}"

# The most connections the gRPC server keeps open at once. Zero means no limit.
# Keep it below the operating system's limit of open files, together with the
# connections of the RPC server and of the peers.
grpc_max_open_connections = {{ .RPC.GrpcMaxOpenConnections }}

# Whether the RPC server also offers the commands that change the node
# (dialling peers, removing transactions). Never on a node others can reach.
unsafe = {{ .RPC.Unsafe }}

# The most connections the RPC server keeps open at once, websocket ones
# included. Zero means no limit. The same advice on open files applies.
max_open_connections = {{ .RPC.MaxOpenConnections }}

# The most clients that may subscribe to events at once.
max_subscription_clients = {{ .RPC.MaxSubscriptionClients }}

# The most queries one client may subscribe to at once.
max_subscriptions_per_client = {{ .RPC.MaxSubscriptionsPerClient }}

# How many events a subscription may hold back for a slow client before it is
# cancelled (or, with experimental_close_on_slow_client, before the client is
# dropped). The smallest value is 100.
experimental_subscription_buffer_size = {{ .RPC.ExperimentalSubscriptionBufferSize }}

# How many messages the server may queue for one websocket client before it
# stops reading from the node's events for that client. Keep it at least as
# large as experimental_subscription_buffer_size.
experimental_websocket_write_buffer_size = {{ .RPC.ExperimentalWebsocketWriteBufferSize }}

# Whether a websocket client that cannot keep up with its events is
# disconnected (true) or only loses its subscriptions (false).
experimental_close_on_slow_client = {{ .RPC.ExperimentalCloseOnSlowClient }}

# How long broadcast_tx_commit waits for the transaction to be committed
# before it answers. Keep it below the server's write timeout, which is
# derived from it.
timeout_broadcast_tx_commit = "{{ .RPC.TimeoutBroadcastTxCommit }}"

# The most requests one JSON-RPC batch may carry. Zero means no limit.
max_request_batch_size = {{ .RPC.MaxRequestBatchSize }}

# The largest request body the server reads, in bytes.
max_body_bytes = {{ .RPC.MaxBodyBytes }}

# The largest request header the server reads, in bytes.
max_header_bytes = {{ .RPC.MaxHeaderBytes }}

# The certificate and private key files for serving the RPC over TLS (HTTPS).
# Both must be set for TLS; otherwise the server speaks plain HTTP. The
# certificate file holds the server's certificate followed by its chain.
tls_cert_file = "{{ js .RPC.TlsCertFile }}"
tls_key_file = "{{ js .RPC.TlsKeyFile }}"

# The address of the profiling server, as "host:port". Empty turns it off.
pprof_laddr = "{{ .RPC.PprofLaddr }}"

# ----------------------------------------------------------------------------
# [p2p]: the connections to peers
# ----------------------------------------------------------------------------
[p2p]

# The address the node listens on for peers, as "tcp://host:port".
laddr = "{{ .P2P.Laddr }}"

# The address told to peers, as "host:port", when it differs from the one the
# node listens on (behind a network address translation). Empty means the
# node reports the listening address, or the address a peer saw.
external_address = "{{ .P2P.ExternalAddress }}"

# Nodes contacted for addresses of other peers, as "id@host:port", separated
# by commas.
seeds = "{{ .P2P.Seeds }}"

# Nodes the node keeps connected to, as "id@host:port", separated by commas.
persistent_peers = "{{ .P2P.PersistentPeers }}"

# The file of the address book, where the node keeps the peers it learnt of.
addr_book_file = "{{ js .P2P.AddrBookFile }}"

# Whether the address book takes only routable addresses. Turn it off on a
# private network.
addr_book_strict = {{ .P2P.AddrBookStrict }}

# The most peers that may connect to the node.
max_num_inbound_peers = {{ .P2P.MaxNumInboundPeers }}

# The most peers the node connects to itself, persistent peers excluded.
max_num_outbound_peers = {{ .P2P.MaxNumOutboundPeers }}

# Peers, by identifier and separated by commas, that may connect whatever the
# limits above say.
unconditional_peer_ids = "{{ .P2P.UnconditionalPeerIds }}"

# The longest wait between two attempts to dial a persistent peer. Zero keeps
# the wait growing without a bound.
persistent_peers_max_dial_period = "{{ .P2P.PersistentPeersMaxDialPeriod }}"

# How long messages wait to be sent together before they are flushed.
flush_throttle_timeout = "{{ .P2P.FlushThrottleTimeout }}"

# The largest payload of one message packet, in bytes.
max_packet_msg_payload_size = {{ .P2P.MaxPacketMsgPayloadSize }}

# The most bytes per second the node sends to one peer, and receives from one.
send_rate = {{ .P2P.SendRate }}
recv_rate = {{ .P2P.RecvRate }}

# Whether the node exchanges peer addresses with its peers.
pex = {{ .P2P.Pex }}

# Whether the node serves only as a seed: it crawls the network for
# addresses, hands them out, and drops each peer after that.
seed_mode = {{ .P2P.SeedMode }}

# Peers, by identifier and separated by commas, whose addresses the node never
# passes on (for example the validator behind a sentry node).
private_peer_ids = "{{ .P2P.PrivatePeerIds }}"

# Whether more than one peer may connect from the same address. Meant for
# testing.
allow_duplicate_ip = {{ .P2P.AllowDuplicateIp }}

# How long a peer has to complete the handshake, and how long dialling a peer
# may take.
handshake_timeout = "{{ .P2P.HandshakeTimeout }}"
dial_timeout = "{{ .P2P.DialTimeout }}"

# ----------------------------------------------------------------------------
# [mempool]: transactions waiting for a block
# ----------------------------------------------------------------------------
[mempool]

# The kind of mempool. The only kind of this configuration is "flood": every
# transaction is passed on to every peer.
type = "flood"

# Whether the transactions left in the mempool are checked again after each
# block, because the block may have made them invalid.
recheck = {{ .Mempool.Recheck }}

# How long the node waits for the answers of a recheck before it gives them
# up, when the application runs in another process.
recheck_timeout = "{{ .Mempool.RecheckTimeout }}"

# Whether the node passes the transactions of its mempool on to its peers.
broadcast = {{ .Mempool.Broadcast }}

# The folder of the mempool's write-ahead log. Empty turns the log off.
wal_dir = "{{ js .Mempool.WalDir }}"

# The most transactions the mempool holds.
size = {{ .Mempool.Size }}

# The most bytes the transactions of the mempool may take together.
max_txs_bytes = {{ .Mempool.MaxTxsBytes }}

# The size of the cache of transactions already seen, which keeps the node
# from checking a transaction twice.
cache_size = {{ .Mempool.CacheSize }}

# Whether a transaction the application refused stays in the cache, so that
# it is not checked again when a peer sends it once more.
keep-invalid-txs-in-cache = {{ .Mempool.KeepInvalidTxsInCache }}

# The largest transaction the mempool takes, in bytes. Keep it below the
# largest block.
max_tx_bytes = {{ .Mempool.MaxTxBytes }}

# Not used any more; kept so that files that name it stay valid.
max_batch_bytes = {{ .Mempool.MaxBatchBytes }}

# The most persistent and other peers the mempool passes transactions to at
# once. Zero means no limit.
experimental_max_gossip_connections_to_persistent_peers = {{ .Mempool.ExperimentalMaxGossipConnectionsToPersistentPeers }}
experimental_max_gossip_connections_to_non_persistent_peers = {{ .Mempool.ExperimentalMaxGossipConnectionsToNonPersistentPeers }}

# ----------------------------------------------------------------------------
# [statesync]: joining from a snapshot
# ----------------------------------------------------------------------------
[statesync]

# Whether a new node joins by state sync: it fetches a snapshot of the
# application state from its peers, checks it against a trusted light-client
# view of the chain, and starts from it instead of replaying every block.
# Takes effect only while the node has no state yet.
enable = {{ .StateSync.Enable }}

# At least two RPC servers, as "host:port" separated by commas, from which the
# light client gets headers to check the snapshot against.
rpc_servers = "{{ StringsJoin .StateSync.RpcServers "," }}"

# A trusted height and the hash of the header at that height, both taken from
# a source the operator trusts, and the period within which that header may
# still be trusted (a safe value is about two thirds of the unbonding time).
trust_height = {{ .StateSync.TrustHeight }}
trust_hash = "{{ .StateSync.TrustHash }}"
trust_period = "{{ .StateSync.TrustPeriod }}"

# How long the node listens for snapshots offered by peers before it picks
# one; it waits this long again when a snapshot fails.
discovery_time = "{{ .StateSync.DiscoveryTime }}"

# The folder for the snapshot chunks while they are fetched. Empty means the
# operating system's temporary folder.
temp_dir = "{{ js .StateSync.TempDir }}"

# How long the node waits for a chunk before it asks another peer. The
# smallest value is 5 seconds.
chunk_request_timeout = "{{ .StateSync.ChunkRequestTimeout }}"

# How many chunks are fetched at once.
chunk_fetchers = {{ .StateSync.ChunkFetchers }}

# The most chunks a snapshot may have; a snapshot with more is refused.
max_snapshot_chunks = {{ .StateSync.MaxSnapshotChunks }}

# ----------------------------------------------------------------------------
# [blocksync]: catching up block by block
# ----------------------------------------------------------------------------
[blocksync]

# The version of block sync, the catching up of a node that is behind by
# fetching whole blocks from its peers: "v0" is the only one.
version = "{{ .BlockSync.Version }}"

# ----------------------------------------------------------------------------
# [consensus]: rounds, votes and timeouts
# ----------------------------------------------------------------------------
[consensus]

# The file of the consensus write-ahead log, from which a node that stopped
# in the middle of a height resumes.
wal_file = "{{ js .Consensus.WalFile }}"

# How long a validator waits for the proposal of a round, before it prevotes
# nil; the wait grows by the delta with each round of the same height.
timeout_propose = "{{ .Consensus.TimeoutPropose }}"
timeout_propose_delta = "{{ .Consensus.TimeoutProposeDelta }}"

# How long a validator waits, after prevotes from more than two thirds of the
# voting power that agree on nothing, for more prevotes; grows by the delta
# with each round.
timeout_prevote = "{{ .Consensus.TimeoutPrevote }}"
timeout_prevote_delta = "{{ .Consensus.TimeoutPrevoteDelta }}"

# How long a validator waits, after precommits from more than two thirds of
# the voting power that agree on nothing, for more precommits; grows by the
# delta with each round.
timeout_precommit = "{{ .Consensus.TimeoutPrecommit }}"
timeout_precommit_delta = "{{ .Consensus.TimeoutPrecommitDelta }}"

# How long a validator waits after a block is committed before it starts the
# next height, so that it gathers the precommits that arrive late.
timeout_commit = "{{ .Consensus.TimeoutCommit }}"

# How many of the latest blocks the validator searches for its own
# signatures before it signs anything, so that a second instance of the same
# validator does not sign twice. Zero turns the search off.
double_sign_check_height = {{ .Consensus.DoubleSignCheckHeight }}

# Whether the next height starts as soon as precommits from the whole
# validator set are in, without waiting for timeout_commit.
skip_timeout_commit = {{ .Consensus.SkipTimeoutCommit }}

# Whether blocks are made when there are no transactions, and every how long
# an empty block is made when they are. An interval of zero makes empty
# blocks at once.
create_empty_blocks = {{ .Consensus.CreateEmptyBlocks }}
create_empty_blocks_interval = "{{ .Consensus.CreateEmptyBlocksInterval }}"

# How long the routines that send blocks and votes to peers sleep when they
# have nothing to send, and every how long peers are asked which block more
# than two thirds of the votes went to.
peer_gossip_sleep_duration = "{{ .Consensus.PeerGossipSleepDuration }}"
peer_query_maj23_sleep_duration = "{{ .Consensus.PeerQueryMaj23SleepDuration }}"

# How far ahead of the node's own clock the time of a proposed block may be.
block_time_tolerance = "{{ .Consensus.BlockTimeTolerance }}"

# ----------------------------------------------------------------------------
# [storage]: what the stores keep
# ----------------------------------------------------------------------------
[storage]

# Whether the results the application gave for each block are deleted once
# the next block is stored. Saves space; a node that must answer queries for
# past results keeps them.
discard_abci_responses = {{ .Storage.DiscardAbciResponses }}

# ----------------------------------------------------------------------------
# [tx_index]: the transaction index
# ----------------------------------------------------------------------------
[tx_index]

# What indexes the transactions, so that they can be searched by hash or by
# their events:
#   "null": nothing is indexed
#   "kv":   a key-value store of the node, the default
#   "psql": a PostgreSQL database, given by psql-conn
indexer = "{{ .TxIndex.Indexer }}"

# The connection of the "psql" indexer, as a PostgreSQL connection text, for
# example "postgresql://user:password@host:5432/database".
psql-conn = "{{ .TxIndex.PsqlConn }}"

# ----------------------------------------------------------------------------
# [instrumentation]: metrics
# ----------------------------------------------------------------------------
[instrumentation]

# Whether the node serves its metrics in the Prometheus form, and on which
# address.
prometheus = {{ .Instrumentation.Prometheus }}
prometheus_listen_addr = "{{ .Instrumentation.PrometheusListenAddr }}"

# The most connections the metrics server keeps open at once. Zero means no
# limit.
max_open_connections = {{ .Instrumentation.MaxOpenConnections }}

# The prefix of every metric's name.
namespace = "{{ .Instrumentation.Namespace }}"
)toml";

void ParseConfigTemplate(std::string_view text) {
  // Parsed once so a broken text stops every run at start; the node that renders it is not this tool.
  const std::string_view functions[] = {kStringsJoin};
  if (auto parsed = platform::text_template::Parse(kConfigTemplateName, text, functions); !parsed) {
    platform::fatal(parsed.error().text());
  }
}

}  // namespace consensus::config
