// The number of every menu command: what the menu items carry, what the
// dispatcher looks up and what a command word of the headless front end runs.
#pragma once

namespace velk {

// Gives each menu command one fixed number, by which it is looked up, as FindCommand does for the
// settings report. The values must stay distinct, or a lookup could not tell two commands apart.
// They fall into blocks: from 40001, from 40101 for data with names, from 40201 for jobs and from
// 40301 for tuning.
inline constexpr int kAboutCommand = 40001;
inline constexpr int kExitCommand = 40002;
inline constexpr int kLoadCommand = 40003;
inline constexpr int kSaveCommand = 40004;
inline constexpr int kTrainCommand = 40005;
inline constexpr int kCheckAccuracyCommand = 40006;
inline constexpr int kClassifyCommand = 40007;
inline constexpr int kExtractRulesCommand = 40008;
inline constexpr int kLearnModeCommand = 40009;
inline constexpr int kLearningCommand = 40010;
// The numbers are not consecutive: 40011 is passed over here, so code should not step through them
// by counting.
inline constexpr int kCreateCommand = 40012;
inline constexpr int kRandomTestingCommand = 40013;
inline constexpr int kBatchRunsCommand = 40014;
inline constexpr int kSearchHelpCommand = 40015;
inline constexpr int kMemoryResourcesCommand = 40016;
inline constexpr int kResourcesCommand = 40017;
inline constexpr int kQuestionsCommand = 40018;
inline constexpr int kDistanceMeasureCommand = 40019;
inline constexpr int kDisplayInfoCommand = 40020;
inline constexpr int kImportRulesCommand = 40021;
inline constexpr int kLoadSetupCommand = 40022;
inline constexpr int kSaveSetupCommand = 40023;
inline constexpr int kEditCommand = 40024;
inline constexpr int kShowFilesCommand = 40025;
inline constexpr int kBatchTrainingCommand = 40026;
inline constexpr int kCrossValidateCommand = 40027;
inline constexpr int kFoldSeedCommand = 40028;
// Data with names.
inline constexpr int kExportCommand = 40101;
inline constexpr int kClassAttributeCommand = 40102;
// The settings report uses this number and the next two to find the words for the options in
// force.
inline constexpr int kClassOutputsCommand = 40103;
inline constexpr int kMissingValuesCommand = 40104;
inline constexpr int kInputScalingCommand = 40105;
// Numbered in the first block, although it stands after the second.
inline constexpr int kThreadsCommand = 40030;

// The block for jobs: making them, running one, merging them and setting their chunk.
inline constexpr int kRandomTestJobsCommand = 40201;
inline constexpr int kBatchJobsCommand = 40202;
inline constexpr int kCrossValidationJobsCommand = 40203;
inline constexpr int kRunJobCommand = 40204;
inline constexpr int kMergeJobsCommand = 40205;
inline constexpr int kJobChunkCommand = 40206;

// Tuning the settings.
inline constexpr int kTuneCommand = 40301;
inline constexpr int kTuningGridCommand = 40302;
inline constexpr int kCrossValidateTunedCommand = 40303;
inline constexpr int kFallbackNearestCommand = 40304;
inline constexpr int kFallbackVoteCommand = 40305;
inline constexpr int kUseTunedSettingCommand = 40306;

}  // namespace velk
