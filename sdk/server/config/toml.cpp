/*
 * Supplies the text template of the node's application configuration and a start-up check that a
 * template text can be parsed. The template is a TOML document in which actions between double
 * braces stand where settings go, each naming a field by its group, such as .BaseConfig or
 * .Telemetry. Rendering happens elsewhere: the code here holds the text and can parse it, but
 * fills in no values. The order of the text matters, because in TOML a key belongs to the last
 * table header above it. The base settings have no header and must therefore stay above
 * [telemetry]; placed lower, they would become keys of another table.
 */
#include "sdk/server/config/toml.h"

#include "platform/error.h"
#include "platform/text_template.h"

namespace sdk::server::config {

// A raw literal, so quotes and backslashes reach the template as typed. Quotes around an action
// make the setting a TOML string; a bare action must yield a number or boolean. Lists put a comma
// after each item, so "a" and "b" give ["a", "b", ], which TOML accepts. In the block-range
// setting, the action holding a quoted brace prints the JSON object's opening brace, since three
// braces in a row would not read as text and action. One server h:1 with blocks 0 and 9 gives
// "{\"h:1\": [0, 9]}", and none gives "{}".
const std::string_view kAppConfigTemplate = R"toml(# The node's application configuration, written in TOML.
# TOML, the format of this file, is described at https://toml.io/en/v1.0.0

###############################################################################
###                            Base Configuration                           ###
###############################################################################

# The smallest gas price a validator accepts for a transaction, as a list of
# coins, each a decimal amount per unit of gas followed by its denomination
# (for example 0.025uvyr). A transaction whose fee falls below this price for
# its gas limit is refused. Empty means no minimum.
minimum-gas-prices = "{{ .BaseConfig.MinGasPrices }}"

# The most gas that one query may use. Zero leaves queries without a limit.
query-gas-limit = "{{ .BaseConfig.QueryGasLimit }}"

# How old application states are deleted from the disk:
#   default:    the last 362880 states are kept; pruning runs every 10 blocks
#   nothing:    every state is kept and nothing is ever deleted
#   everything: the 2 latest states are kept; pruning runs every 10 blocks
#   custom:     pruning-keep-recent and pruning-interval below decide
pruning = "{{ .BaseConfig.Pruning }}"

# Read only when pruning is "custom": how many of the latest states are kept,
# and after how many blocks pruning runs again.
pruning-keep-recent = "{{ .BaseConfig.PruningKeepRecent }}"
pruning-interval = "{{ .BaseConfig.PruningInterval }}"

# A block height at which the node stops on its own, for a planned upgrade or a
# coordinated halt. Zero means no such height.
halt-height = {{ .BaseConfig.HaltHeight }}

# The same as halt-height, given as a moment: the node stops at the first block
# whose time is at or after this many seconds since 1970-01-01 UTC. Zero means
# no such moment.
halt-time = {{ .BaseConfig.HaltTime }}

# The age in blocks below which a block may not be pruned from the consensus
# store. Zero keeps every block. A height kept for state sync or for evidence
# counts as well, so the node may keep more than this.
min-retain-blocks = {{ .BaseConfig.MinRetainBlocks }}

# Whether the application keeps a cache of its stores between blocks.
inter-block-cache = {{ .BaseConfig.InterBlockCache }}

# The event types (with their attribute keys, "type.key") that the node writes
# to its index. An empty list indexes every event.
# Example: ["message.sender", "message.recipient"]
index-events = [{{ range .BaseConfig.IndexEvents }}{{ printf "%q, " . }}{{end}}]

# The size of the cache of the application's tree store, in nodes (not bytes).
iavl-cache-size = {{ .BaseConfig.IAVLCacheSize }}

# Whether the tree store goes without its fast index of the latest values.
# Leaving the index out saves disk and start-up time and costs read speed.
iavl-disable-fastnode = {{ .BaseConfig.IAVLDisableFastNode }}

# The database engine of the application's state. Empty means the engine that
# the node's consensus configuration names in db_backend.
app-db-backend = "{{ .BaseConfig.AppDBBackend }}"

###############################################################################
###                         Telemetry Configuration                         ###
###############################################################################

[telemetry]

# The prefix of every metric key the node sends.
service-name = "{{ .Telemetry.ServiceName }}"

# Whether the node collects metrics at all.
enabled = {{ .Telemetry.Enabled }}

# Whether the host name is put in front of each metric key.
enable-hostname = {{ .Telemetry.EnableHostname }}

# Whether each metric carries the host name as a label.
enable-hostname-label = {{ .Telemetry.EnableHostnameLabel }}

# Whether each metric carries the service name as a label.
enable-service-label = {{ .Telemetry.EnableServiceLabel }}

# How long, in seconds, metrics are kept for Prometheus to read. Zero turns
# the Prometheus form of the metrics off.
prometheus-retention-time = {{ .Telemetry.PrometheusRetentionTime }}

# Labels put on every metric, each a pair of a name and a value.
# Example:
# [
#   ["chain_id", "vyr-lab-test-1"],
# ]
global-labels = [{{ range $k, $v := .Telemetry.GlobalLabels }}
  [{{ printf "%q" (index $v 0) }}, {{ printf "%q" (index $v 1) }}],{{ end }}
]

# Where metrics go: "mem" (kept in memory, the default), "statsd" or
# "dogstatsd".
metrics-sink = "{{ .Telemetry.MetricsSink }}"

# The host and port of the statsd or dogstatsd server, for those sinks.
statsd-addr = "{{ .Telemetry.StatsdAddr }}"

# The host name reported to the dogstatsd server, for that sink.
datadog-hostname = "{{ .Telemetry.DatadogHostname }}"

###############################################################################
###                            API Configuration                            ###
###############################################################################

[api]

# Whether the REST interface to the application is served.
enable = {{ .API.Enable }}

# Whether the interface also serves its own description (swagger).
swagger = {{ .API.Swagger }}

# The address the interface listens on, as a URL with its scheme.
address = "{{ .API.Address }}"

# The most connections the interface keeps open at once. Zero means no limit.
max-open-connections = {{ .API.MaxOpenConnections }}

# How long, in seconds, the server waits to read a request, and to write its
# answer.
rpc-read-timeout = {{ .API.RPCReadTimeout }}
rpc-write-timeout = {{ .API.RPCWriteTimeout }}

# The largest request body the interface reads, in bytes.
rpc-max-body-bytes = {{ .API.RPCMaxBodyBytes }}

# Whether requests from any origin are answered (cross-origin resource
# sharing). Meant for development only.
enabled-unsafe-cors = {{ .API.EnableUnsafeCORS }}

###############################################################################
###                            gRPC Configuration                           ###
###############################################################################

[grpc]

# Whether the gRPC server of the application runs.
enable = {{ .GRPC.Enable }}

# The host and port the gRPC server listens on.
address = "{{ .GRPC.Address }}"

# The largest message the server receives, in bytes. The default is 10 MB
# (10485760 bytes).
max-recv-msg-size = "{{ .GRPC.MaxRecvMsgSize }}"

# The largest message the server sends, in bytes. The default is the largest
# signed 32-bit number, 2147483647.
max-send-msg-size = "{{ .GRPC.MaxSendMsgSize }}"

# Other gRPC servers that answer for older blocks, each with the first and last
# height it holds, as one JSON object in a string.
# Example: "{\"198.51.100.7:9090\": [0, 100000]}"
historical-grpc-address-block-range = "{{ "{" }}{{ range $address, $blocks := .GRPC.HistoricalGRPCAddressBlockRange }}\"{{ $address }}\": [{{ index $blocks 0 }}, {{ index $blocks 1 }}]{{ end }}}"

###############################################################################
###                          gRPC Web Configuration                         ###
###############################################################################

[grpc-web]

# Whether the gRPC server also answers gRPC-Web requests, on the API address.
enable = {{ .GRPCWeb.Enable }}

###############################################################################
###                         State Sync Configuration                        ###
###############################################################################

# Snapshots of the application state let new nodes join by state sync instead
# of replaying every block.

[state-sync]

# Every how many blocks a snapshot is taken. Zero disables snapshots.
snapshot-interval = {{ .StateSync.SnapshotInterval }}

# How many of the latest snapshots are kept. Zero keeps all of them.
snapshot-keep-recent = {{ .StateSync.SnapshotKeepRecent }}

###############################################################################
###                             State Streaming                             ###
###############################################################################

# Streaming passes the changes of each block's state to a plugin process.

[streaming]

[streaming.abci]

# The store keys whose changes are streamed. "*" streams every store.
keys = [{{ range .Streaming.ABCI.Keys }}{{ printf "%q, " . }}{{end}}]

# The name of the plugin that receives the changes. Empty turns streaming off.
plugin = "{{ .Streaming.ABCI.Plugin }}"

# Whether the node stops when the plugin reports an error.
stop-node-on-err = {{ .Streaming.ABCI.StopNodeOnErr }}

###############################################################################
###                                 Mempool                                 ###
###############################################################################

[mempool]

# How many transactions the application's mempool holds:
#   -1        the mempool accepts nothing (no transaction is inserted)
#   0         the mempool has no limit
#   positive  the mempool holds at most this many transactions
max-txs = {{ .Mempool.MaxTxs }}
)toml";

// Checks the text it is given, not the constant above, so the caller decides which template is
// tested; the name passed to the parser is fixed. The parsed form lives only inside the if
// statement and is then dropped, so whoever renders the template has to parse it again. No
// configuration value is passed in, so success says that the text parses, not that the fields it
// names exist in the configuration. After renaming a field or adding a setting, render the
// template with a real configuration as well, since this check has nothing to compare the names
// with.
void ParseAppConfigTemplate(std::string_view text) {
  // Parsed once so a broken text stops every run at start; the node that renders it is not this tool.
  if (auto parsed = platform::text_template::Parse(kAppConfigTemplateName, text); !parsed) {
    // Failure is not returned to the caller: the function has no result, and the parser's own
    // message is handed to fatal as the reason for stopping. A caller therefore needs no error
    // handling, but should call this early, before work that a sudden stop would leave half done.
    platform::fatal(parsed.error().text());
  }
}

}  // namespace sdk::server::config
