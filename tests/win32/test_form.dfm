object TestForm: TTestForm
  Left = 40
  Top = 30
  Caption = 'Test'
  AutoSize = True
  OnCreate = FormCreate
  object Box: TGroupBox
    Left = 0
    Top = 0
    Width = 120
    Height = 80
    Caption = 'Box'
    TabOrder = 0
    object Caption1: TLabel
      Left = 8
      Top = 16
      Width = 40
      Height = 13
      Caption = 'Label'
    end
    object Inner: TButton
      Left = 8
      Top = 40
      Width = 60
      Height = 25
      Caption = 'Inner'
      TabOrder = 0
      OnClick = InnerClick
    end
  end
  object Outer: TButton
    Left = 0
    Top = 88
    Width = 60
    Height = 25
    Caption = 'Outer'
    TabOrder = 1
    OnClick = OuterClick
  end
  object Tick: TTimer
    Interval = 10
    OnTimer = TickTimer
  end
end
