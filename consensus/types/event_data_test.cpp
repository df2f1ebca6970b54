/*
 * Marshals the event records and compares the JSON text with hand-written expectations, which pins
 * key order, number quoting, null handling and the type wrapper. The builders at the top make
 * fixed votes, block IDs and evidence, each paired with JSON for the same values, so a change to
 * one side needs the other changed too. The last test checks that taken types and names are
 * refused. All of this relies on start-up registration having run first.
 */
#include "consensus/types/event_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "consensus/types/evidence.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

constexpr time::Timestamp kTime{1714979289, 500000000};  // 2024-05-06T07:08:09.5Z

// Repeating one byte keeps the expected hex easy to write: 0x11 taken 32 times prints as 64 ones.
HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

std::string Json(const auto& value) {
  auto json = libs::json::Marshal(value);
  // The streamed text is evaluated only when the expectation fails, so error() is not called on a
  // good result.
  EXPECT_TRUE(json.has_value()) << json.error().text();
  // A failed marshal does not end the test; the empty string returned then makes the caller's
  // comparison fail as well.
  return json ? *json : "";
}

const std::string kHash11 = std::string(64, '1');
const std::string kHash22 = std::string(64, '2');
// Must stay below the two hash strings: namespace-scope objects in one file are initialised in
// order of definition.
const std::string kBlockIDJson = R"({"hash":")" + kHash11 + R"(","parts":{"total":2,"hash":")" + kHash22 + R"("}})";

BlockID CompleteID() { return BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// Only the block hash varies, so two votes built from different bytes agree on type, height, round
// and validator, which is what makes them duplicates.
Vote Prevote(uint8_t hash_byte) {
  Vote v;
  v.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  v.height = 7;
  v.block_id = BlockID{Filled(hash_byte, 32), PartSetHeader{2, Filled(0x22, 32)}};
  v.timestamp = kTime;
  v.validator_address = Filled(0xaa, 20);
  // Three 0xff bytes are 24 set bits, or four base64 digits of value 63, hence "////" in
  // PrevoteJson.
  v.signature = platform::Bytes(3, 0xff);
  return v;
}

// Takes a hex digit where Prevote takes a byte, so it matches only bytes with two equal digits:
// 0x33 goes with '3'. Members that Prevote leaves unset appear with their defaults, such as round
// 0 and an empty extension.
std::string PrevoteJson(char hash_digit) {
  return R"({"type":1,"height":"7","round":0,"block_id":{"hash":")" + std::string(64, hash_digit) +
         R"(","parts":{"total":2,"hash":")" + kHash22 +
         R"("}},"timestamp":"2024-05-06T07:08:09.5Z","validator_address":")" + std::string(40, 'A') +
         R"(","validator_index":0,"signature":"////","extension":"","extension_signature":""})";
}

std::shared_ptr<const DuplicateVoteEvidence> Duplicate() {
  auto ev = std::make_shared<DuplicateVoteEvidence>();
  ev->vote_a = Prevote(0x11);
  ev->vote_b = Prevote(0x33);
  ev->total_voting_power = 30;
  ev->validator_power = 10;
  ev->timestamp = kTime;
  return ev;
}

// Key styles differ within one record: the votes are in snake case, while the powers and Timestamp
// are capitalised.
const std::string kDuplicateJson = R"({"type":"tendermint/DuplicateVoteEvidence","value":{"vote_a":)" +
                                   PrevoteJson('1') + R"(,"vote_b":)" + PrevoteJson('3') +
                                   R"(,"TotalVotingPower":"30","ValidatorPower":"10",)"
                                   R"("Timestamp":"2024-05-06T07:08:09.5Z"}})";

TEST(EventData, RoundRecords) {
  // Round -1 shows that a negative 32-bit value is written bare while the height is quoted.
  EXPECT_EQ(Json(EventDataRoundState{5, -1, "RoundStepPropose"}),
            R"({"type":"tendermint/event/RoundState","value":{"height":"5","round":-1,"step":"RoundStepPropose"}})");
  EXPECT_EQ(Json(EventDataNewRound{5, 2, "RoundStepNewRound", ValidatorInfo{Filled(0xab, 20), 3}}),
            R"({"type":"tendermint/event/NewRound","value":{"height":"5","round":2,"step":"RoundStepNewRound",)"
            R"("proposer":{"address":")" +
                platform::hex::EncodeUpper(Filled(0xab, 20).Bytes()) + R"(","index":3}}})");
  EXPECT_EQ(Json(EventDataCompleteProposal{5, 0, "RoundStepPropose", CompleteID()}),
            R"({"type":"tendermint/event/CompleteProposal","value":{"height":"5","round":0,"step":"RoundStepPropose",)"
            R"("block_id":)" +
                kBlockIDJson + "}}");
  // The marshaller escapes angle brackets, and the value is a plain string rather than an object.
  EXPECT_EQ(Json(EventDataString{"proposal <1>"}),
            R"({"type":"tendermint/event/ProposalString","value":"proposal \u003c1\u003e"})");
}

TEST(EventData, VoteAndValidatorUpdates) {
  EXPECT_EQ(Json(EventDataVote{Prevote(0x11)}),
            R"({"type":"tendermint/event/Vote","value":{"Vote":)" + PrevoteJson('1') + "}}");
  EXPECT_EQ(Json(EventDataVote{}), R"({"type":"tendermint/event/Vote","value":{"Vote":null}})");
  EXPECT_EQ(Json(EventDataValidatorSetUpdates{}),
            R"({"type":"tendermint/event/ValidatorSetUpdates","value":{"validator_updates":[]}})");
}

TEST(EventData, BlockEventsAndTransactionResult) {
  tendermint::abci::Event event;
  event.set_type("transfer");
  auto* attribute = event.add_attributes();
  attribute->set_key("amount");
  attribute->set_value("5uvyr");
  attribute->set_index(true);
  // A second attribute with nothing set shows that empty strings and a false index are still
  // written.
  event.add_attributes();
  const std::string event_json = R"({"type":"transfer","attributes":[{"key":"amount","value":"5uvyr","index":true},)"
                                 R"({"key":"","value":"","index":false}]})";

  // The transaction count is a quoted decimal like every 64-bit integer.
  EXPECT_EQ(Json(EventDataNewBlockEvents{9, {event}, 2}),
            R"({"type":"tendermint/event/NewBlockEvents","value":{"height":"9","events":[)" + event_json +
                R"(],"num_txs":"2"}})");

  EventDataTx tx;
  tx.tx_result.height = 9;
  tx.tx_result.index = 1;
  tx.tx_result.tx = platform::ToBytes("tx");
  tx.tx_result.result.code = 5;
  tx.tx_result.result.data = {0x01};
  tx.tx_result.result.log = "failed";
  tx.tx_result.result.gas_wanted = 200000;
  tx.tx_result.result.gas_used = 51234;
  tx.tx_result.result.events = {event};
  tx.tx_result.result.codespace = "bank";
  EXPECT_EQ(Json(tx), R"({"type":"tendermint/event/Tx","value":{"TxResult":{"height":"9","index":1,"tx":"dHg=",)"
                      R"("result":{"code":5,"data":"AQ==","log":"failed","info":"","gas_wanted":"200000",)"
                      R"("gas_used":"51234","events":[)" +
                          event_json + R"(],"codespace":"bank"}}}})");
  // An empty result still writes every field.
  EXPECT_EQ(Json(EventDataTx{}), R"({"type":"tendermint/event/Tx","value":{"TxResult":{"height":"0","index":0,"tx":"",)"
                                 R"("result":{"code":0,"data":"","log":"","info":"","gas_wanted":"0","gas_used":"0",)"
                                 R"("events":[],"codespace":""}}}})");
}

TEST(EventData, EvidenceIsWrappedByItsKind) {
  EXPECT_EQ(Json(*Duplicate()), kDuplicateJson);
  // Reached through a base-class pointer, the evidence gets the same wrapper as when it is
  // marshalled directly above.
  EXPECT_EQ(Json(EventDataNewEvidence{7, Duplicate()}),
            R"({"type":"tendermint/event/NewEvidence","value":{"height":"7","evidence":)" + kDuplicateJson + "}}");
  EXPECT_EQ(Json(EventDataNewEvidence{}),
            R"({"type":"tendermint/event/NewEvidence","value":{"height":"0","evidence":null}})");
}

TEST(EventData, NewBlockAndHeader) {
  EXPECT_EQ(
      Json(EventDataNewBlock{}),
      R"({"type":"tendermint/event/NewBlock","value":{"block":null,"block_id":{"hash":"","parts":{"total":0,"hash":""}},)"
      R"("result_finalize_block":{}}})");

  auto block = std::make_shared<Block>();
  block->data.txs.Append(Tx(platform::ToBytes("tx")));
  block->evidence.evidence = {Duplicate()};
  // Taken from the marshaller itself, so the comparisons below check where the header is placed,
  // not what it holds; its opening keys get their own check.
  const std::string header_json = Json(block->header);
  // The block ID is not derived from this block; the two are simply written side by side.
  EXPECT_EQ(Json(EventDataNewBlock{block, CompleteID(), {}}),
            R"({"type":"tendermint/event/NewBlock","value":{"block":{"header":)" + header_json +
                R"(,"data":{"txs":["dHg="]},"evidence":{"evidence":[)" + kDuplicateJson +
                R"(]},"last_commit":null},"block_id":)" + kBlockIDJson + R"(,"result_finalize_block":{}}})");
  EXPECT_EQ(Json(EventDataNewBlockHeader{block->header}),
            R"({"type":"tendermint/event/NewBlockHeader","value":{"header":)" + header_json + "}}");
  EXPECT_TRUE(header_json.starts_with(R"({"version":{"block":"0","app":"0"},"chain_id":"","height":"0",)"));

  // A block emptied of evidence must still write the list as [] and keep the outer record.
  block->evidence.evidence.clear();
  EXPECT_TRUE(Json(*block).find(R"("evidence":{"evidence":[]})") != std::string::npos);
}

TEST(EventData, NamesAreTakenAtStartUp) {
  // Each call is expected to end the program with the given message: first a known type under a
  // new name, then two taken names for a type that is not their owner.
  EXPECT_PROGRAM_STOP(libs::json::RegisterType<EventDataNewBlock>("another"),
                      "the type types.EventDataNewBlock is already registered");
  EXPECT_PROGRAM_STOP(libs::json::RegisterType<int64_t>("tendermint/event/ProposalString"),
                      R"(a type with name "tendermint/event/ProposalString" is already registered)");
  EXPECT_PROGRAM_STOP(libs::json::RegisterType<int64_t>("tendermint/DuplicateVoteEvidence"),
                      R"(a type with name "tendermint/DuplicateVoteEvidence" is already registered)");
  // Registered by reference.
  const auto* info = libs::json::LookupType(typeid(DuplicateVoteEvidence));
  // Fatal on failure, so the dereference that follows is not reached with a null pointer.
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->return_ptr);
  EXPECT_FALSE(libs::json::LookupType(typeid(EventDataNewBlock))->return_ptr);
}

}  // namespace
}  // namespace consensus::types
