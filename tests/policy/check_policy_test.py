#!/usr/bin/env python3
"""The group policy check against copies of the shipped templates with one fault planted in each."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_policy  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
ADMX = 'VeldraneBackup.admx'
EN = os.path.join('en-US', 'VeldraneBackup.adml')
ZH = os.path.join('zh-CN', 'VeldraneBackup.adml')

# The program's source as it defines the key and its values.
SOURCE = ('const wchar_t kPolicyKey[] = L"Software\\\\Policies\\\\Veldrane\\\\VeldraneBackup";\n'
          'const wchar_t kAutoTime[] = L"AutoTime";\nconst wchar_t kCatchUp[] = L"CatchUp";\n'
          'const wchar_t kWakeToRun[] = L"WakeToRun";\nconst char kBackupFiles[] = "BackupFiles";\n'
          'const char kMinBackupKB[] = "MinBackupKB";\nconst char kMaxBackupAgeHours[] = "MaxBackupAgeHours";\n'
          'const char kMinFreeMB[] = "MinFreeMB";\n')

# (what the case plants, the file, the text replaced, its replacement, a problem it must give)
FAULTS = [
    ('a string removed from one ADML', ZH, '<string id="WakeToRun">唤醒计算机执行自动备份</string>', '',
     "zh-CN: no string 'WakeToRun', which the ADMX uses"),
    ('a string only one ADML has', EN, '<string id="Veldrane">', '<string id="Spare">x</string><string id="Veldrane">',
     "zh-CN: no string 'Spare', which en-US has"),
    ('a presentation removed from one ADML', EN, '<presentation id="AutoTime">', '<presentation id="Time">',
     "en-US: no presentation 'AutoTime', which the ADMX uses"),
    ('a control that is no element of its policy', ZH, '<textBox refId="AutoTime">', '<textBox refId="Time">',
     "zh-CN: policy AutoTime shows controls ['Time'], its elements are ['AutoTime']"),
    ('a misspelt value name', ADMX, 'valueName="WakeToRun"', 'valueName="WakeupToRun"',
     "ADMX: no policy sets 'WakeToRun', which the program reads"),
    ('a misspelt value name, named', ADMX, 'valueName="CatchUp"', 'valueName="Catchup"',
     "policy CatchUp: value 'Catchup' is none the program reads"),
    ('a misspelt key', ADMX, 'key="Software\\Policies\\Veldrane\\VeldraneBackup" valueName="CatchUp"',
     'key="Software\\Policies\\Veldrane\\Backup" valueName="CatchUp"',
     "policy CatchUp: key 'Software\\\\Policies\\\\Veldrane\\\\Backup'"),
    ('the time as an expandable string', ADMX, 'valueName="AutoTime" required', 'valueName="AutoTime" expandable="true" required',
     "policy AutoTime: value 'AutoTime' written as text, the program reads REG_SZ"),
    ('a switch written as a string', ADMX, '<decimal value="1"/>', '<string>1</string>',
     "policy CatchUp: value 'CatchUp' written as"),
    ('a switch whose disabled value is 1', ADMX, '<decimal value="0"/>', '<decimal value="1"/>',
     "policy CatchUp: value 'CatchUp' written as disabledValue decimal '1'"),
    ('a policy for computers only', ADMX, 'name="WakeToRun" class="Both"', 'name="WakeToRun" class="Machine"',
     "policy WakeToRun: class 'Machine', not \"Both\""),
    ('a category that is not defined', ADMX, '<parentCategory ref="Veldrane"/>', '<parentCategory ref="Vendor"/>',
     "ADMX: parent category 'Vendor' is not defined"),
    ('a supportedOn that is not defined', ADMX, '<definition name="SUPPORTED_VeldraneBackup"',
     '<definition name="SUPPORTED_Other"', "ADMX: supportedOn 'SUPPORTED_VeldraneBackup' is not defined"),
    ("elements out of the schema's order", ADMX,
     '<parentCategory ref="VeldraneBackup"/>\n      <supportedOn ref="SUPPORTED_VeldraneBackup"/>\n      <elements>',
     '<supportedOn ref="SUPPORTED_VeldraneBackup"/>\n      <parentCategory ref="VeldraneBackup"/>\n      <elements>',
     "ADMX: <policy AutoTime> holds ['supportedOn', 'parentCategory', 'elements']"),
    ('an ADML element the schema does not have there', ZH, '<presentationTable>', '<presentations/><presentationTable>',
     "zh-CN: <resources> holds ['stringTable', 'presentations', 'presentationTable']"),
    ('a number without its highest', ADMX, ' maxValue="8760"', '',
     "policy MaxBackupAgeHours: value 'MaxBackupAgeHours' takes 0..None, the program 0..8760"),
    ('a number whose lowest is not the program\'s', ADMX, 'minValue="1" maxValue="4194304"',
     'minValue="0" maxValue="4194304"', "policy MinBackupKB: value 'MinBackupKB' takes 0..4194304, the program 1..4194304"),
    ('a number stored as text', ADMX, 'valueName="MinFreeMB" required="true"',
     'valueName="MinFreeMB" storeAsText="true" required="true"',
     "policy MinFreeMB: value 'MinFreeMB' written as decimal, the program reads REG_DWORD"),
    ('a default outside the range', ZH, 'refId="MaxBackupAgeHours" defaultValue="26"',
     'refId="MaxBackupAgeHours" defaultValue="9000"', "zh-CN: policy MaxBackupAgeHours suggests 9000, outside 0..8760"),
    ('a pattern box longer than the program takes', ADMX, 'maxLength="259"', 'maxLength="1023"',
     "policy BackupFiles: value 'BackupFiles' at most 1023 characters, the program 259"),
    ('the pattern as an expandable string', ADMX, 'valueName="BackupFiles" required', 'valueName="BackupFiles" expandable="true" required',
     "policy BackupFiles: value 'BackupFiles' written as text, the program reads REG_SZ"),
    ('broken XML in the ADMX', ADMX, '</policies>', '', 'VeldraneBackup.admx: not well-formed XML'),
    ('broken XML in an ADML', EN, '</stringTable>', '</stringtable>', 'VeldraneBackup.adml: not well-formed XML'),
]


class PolicyCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = None
        self.fresh()

    def fresh(self):
        """A root of its own: the shipped templates and an empty program folder."""
        if self.dir:
            self.dir.cleanup()
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        shutil.copytree(os.path.join(ROOT, check_policy.FOLDER), os.path.join(self.root, check_policy.FOLDER))
        os.mkdir(os.path.join(self.root, 'backup'))

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.root, check_policy.FOLDER, name)

    def replace(self, name, old, new):
        with open(self.path(name), encoding='utf-8') as f:
            text = f.read()
        self.assertIn(old, text, f'{name} no longer has the text the case replaces')
        with open(self.path(name), 'w', encoding='utf-8') as f:
            f.write(text.replace(old, new, 1))

    def source(self, text):
        with open(os.path.join(self.root, 'backup', 'policy.cpp'), 'w', encoding='utf-8') as f:
            f.write(text)

    def test_the_shipped_templates_pass(self):
        self.source(SOURCE)
        problems, notes = check_policy.check(self.root)
        self.assertEqual([], problems)
        self.assertEqual([f'the policy key is defined in {os.path.join("backup", "policy.cpp")}'], notes)

    def test_each_fault_is_found(self):
        for name, file, old, new, expected in FAULTS:
            with self.subTest(name):
                self.fresh()
                self.replace(file, old, new)
                problems, _ = check_policy.check(self.root)
                self.assertTrue(any(expected in p for p in problems), f'{expected!r} not in {problems}')

    def test_an_adml_that_is_not_utf8(self):
        with open(self.path(ZH), encoding='utf-8') as f:
            text = f.read()
        with open(self.path(ZH), 'wb') as f:
            f.write(text.encode('gbk'))
        problems, _ = check_policy.check(self.root)
        self.assertTrue(any('zh-CN' in p and 'VeldraneBackup.adml: not UTF-8' in p for p in problems), problems)

    def test_a_value_name_the_program_does_not_define(self):
        self.source(SOURCE.replace('L"WakeToRun"', 'L"WakeUpToRun"'))
        problems, _ = check_policy.check(self.root)
        self.assertEqual(['the program\'s sources define the key in backup/policy.cpp but never the value name "WakeToRun"'],
                         problems)

    def test_without_the_key_in_the_sources_it_says_what_it_expected(self):
        self.source(SOURCE.replace('VeldraneBackup";', 'Backup";'))
        problems, notes = check_policy.check(self.root)
        self.assertEqual([], problems)
        self.assertEqual(1, len(notes))
        self.assertIn('define no constant "Software\\\\Policies\\\\Veldrane\\\\VeldraneBackup"', notes[0])


if __name__ == '__main__':
    unittest.main()
